/*
 * Keeps a set of checks in step with a list of check boxes: ShowOptions fills both, a box's change
 * event then updates the set, and ReadOptions returns that set with the edit box's current text.
 */
#include "source/Tracepin.OptionsFrame.h"

DEFINE_COMPONENT_CLASS(TframeTRPNOptions, TFrame)

TframeTRPNOptions::TframeTRPNOptions(TComponent* AOwner) : TComponentImpl(AOwner) {
  LoadLayout();
  for (const char16_t* caption : CheckCaptions) lvOptions->Items()->Add()->SetCaption(caption);
}

void TframeTRPNOptions::Publish(TPublished& Published) {
  Published.Field(u"lvOptions", lvOptions)
      .Field(u"lblCodeSiteMsg", lblCodeSiteMsg)
      .Field(u"edtCodeSiteMsg", edtCodeSiteMsg)
      .Field(u"lblCodeSiteOptions", lblCodeSiteOptions)
      .Method(u"lvOptionsChange", this, &TframeTRPNOptions::lvOptionsChange);
}

void TframeTRPNOptions::ShowOptions(TTRPNChecks Checks, const String& Template) {
  // Taken over whole, because the loop below reaches only rows 0 to 5 and would lose higher bits.
  FChecks = Checks;
  for (int i = 0; i < CheckCount; ++i)
    lvOptions->Items()->Item(i)->SetChecked(Checks.Contains(static_cast<TTRPNCheck>(i)));
  edtCodeSiteMsg->SetText(Template);
}

void TframeTRPNOptions::ReadOptions(TTRPNChecks& Checks, String& Template) {
  Checks = FChecks;
  Template = edtCodeSiteMsg->Text();
}

void TframeTRPNOptions::lvOptionsChange(TObject*, TListItem* Item, TItemChange Change) {
  // Selection changes are state changes too: the check box is read again, so they change nothing.
  if (Change != ctState) return;
  // Row and check share a number since the constructor adds the captions in enum order: row 5 is
  // trpncEditBreakpoint.
  const auto check = static_cast<TTRPNCheck>(Item->Index());
  if (Item->Checked())
    FChecks.Include(check);
  else
    FChecks.Exclude(check);
}
