// The options page: a frame with the template's edit box and a list of the six checks.
#pragma once

#include <array>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Frames.h"
#include "platform/vcl/StdCtrls.h"
#include "source/Tracepin.Interfaces.h"

// The list's captions, indexed by TTRPNCheck: row i of the page shows check i.
inline constexpr std::array<const char16_t*, CheckCount> CheckCaptions{
    u"Check that CodeSiteLogging is in the DPR/DPK unit list",
    u"Check that the project has Debugging DCUs checked",
    u"Check that CodeSite path is in the library",
    u"Log the Result of the CodeSite breakpoint to the event log",
    u"Break at the CodeSite breakpoint",
    u"Edit the breakpoint after its added",
};

// Laid out by its form resource; the dialog that owns it decides its lifetime, so its
// ITRPNOptions references do not count.
class TframeTRPNOptions : public TComponentImpl<TFrame, ITRPNOptions> {
  DECLARE_CLASS(TframeTRPNOptions)
 public:
  // Loads the layout, then lists the six checks, all unchecked.
  explicit TframeTRPNOptions(TComponent* AOwner);

  void ShowOptions(TTRPNChecks Checks, const String& Template) override;
  // Gives the set as the check boxes changed it, bits 6 and 7 as shown, and the edit box's text.
  void ReadOptions(TTRPNChecks& Checks, String& Template) override;

  // The list's change event: a check box that changes moves its check into or out of the set.
  void lvOptionsChange(TObject* Sender, TListItem* Item, TItemChange Change);

  TListView* lvOptions = nullptr;
  TLabel* lblCodeSiteMsg = nullptr;
  TEdit* edtCodeSiteMsg = nullptr;
  TLabel* lblCodeSiteOptions = nullptr;

 protected:
  void Publish(TPublished& Published) override;

 private:
  TTRPNChecks FChecks;
};
