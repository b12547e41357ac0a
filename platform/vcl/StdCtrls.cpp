/*
 * Defines the label and edit controls and, during static initialisation, registers each class with
 * its settable properties.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/PropertyTable.h"

DEFINE_COMPONENT_CLASS(TLabel, TControl)
DEFINE_COMPONENT_CLASS(TEdit, TWinControl)

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {}

void TEdit::SetText(const String& Value) {
  // Setting an equal text raises no event, so a handler that writes the same text back does not
  // recurse.
  if (Value == text_) return;
  text_ = Value;
  Change();
}

void TEdit::Change() {
  onChange_(this);
}

namespace {

[[maybe_unused]] const bool registered = [] {
  RegisterClass(TLabel::StaticClass());
  TPropertiesOf<TLabel>().Add(u"Caption", &TLabel::SetCaption).Register();
  RegisterClass(TEdit::StaticClass());
  TPropertiesOf<TEdit>().Add(u"Text", &TEdit::SetText).Add(u"OnChange", &TEdit::SetOnChange).Register();
  return true;
}();

}  // namespace
