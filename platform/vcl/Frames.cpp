/*
 * Fills a frame with the children its form resources describe, failing when no class below
 * TCustomFrame has one, and registers TFrame at program start.
 */
#include "platform/vcl/Frames.h"

#include "platform/vcl/FormReader.h"

DEFINE_COMPONENT_CLASS(TCustomFrame, TWinControl)
DEFINE_COMPONENT_CLASS(TFrame, TCustomFrame)

TCustomFrame::TCustomFrame(TComponent* AOwner) : TWinControl(AOwner) {}

void TCustomFrame::LoadLayout() {
  if (!InitInheritedComponent(this, TCustomFrame::StaticClass()))
    throw EResNotFound(u"Resource " + ClassName() + u" not found");
}

namespace {

[[maybe_unused]] const bool registered = (RegisterClass(TFrame::StaticClass()), true);

}  // namespace
