#include "platform/vcl/ActnPopup.h"

DEFINE_COMPONENT_CLASS(TPopupActionBar, TPopupMenu)
