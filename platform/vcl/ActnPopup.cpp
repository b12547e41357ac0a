/*
 * Registers TPopupActionBar during static initialisation, so FindClass can return it.
 */
#include "platform/vcl/ActnPopup.h"

DEFINE_COMPONENT_CLASS(TPopupActionBar, TPopupMenu)

namespace {

[[maybe_unused]] const bool registered = (RegisterClass(TPopupActionBar::StaticClass()), true);

}  // namespace
