// The IDE's options dialog opened on one add-in page: the page's frame, owned by the
// dialog's form, what a user does on it, and how the page looks as text and as a picture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ide/ToolsAPI.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Frames.h"
#include "platform/vcl/StdCtrls.h"

namespace idehost {

// An error of the page's handler goes to the application's error handler, as the IDE's
// dialog callbacks do, and the dialog goes on.
class TOptionsDialog {
 public:
  // Creates a frame of FrameClass owned by the dialog and hands it to the page's
  // FrameCreated; a null FrameClass opens the dialog without visiting the page, so no frame
  // is made. An error while the frame is made or filled leaves the dialog open.
  TOptionsDialog(ComPtr<INTAAddInOptions> Page, TClass FrameClass);
  // Frees the form, and the frame with it.
  ~TOptionsDialog();
  TOptionsDialog(const TOptionsDialog&) = delete;
  TOptionsDialog& operator=(const TOptionsDialog&) = delete;

  INTAAddInOptions& Page() const { return *page_; }
  TForm& Form() const { return *form_; }
  // Null when the page was not visited or its frame could not be made.
  TCustomFrame* Frame() const { return frame_; }

  // What OK asks first: false (or an error) keeps the dialog open.
  bool ValidateContents();
  // Tells the page how the dialog closed; the owner frees the dialog afterwards.
  void DialogClosed(bool Accepted);

 private:
  void CreateFrame(TClass FrameClass);

  ComPtr<INTAAddInOptions> page_;
  std::unique_ptr<TForm> form_;
  TCustomFrame* frame_ = nullptr;  // owned by form_
};

// The first control of class C on the frame, searched depth first; null when there is none.
template <class C>
C* FindControlOf(const TWinControl& Parent) {
  for (int i = 0; i < Parent.ControlCount(); ++i) {
    TControl* control = Parent.Controls(i);
    if (auto* found = dynamic_cast<C*>(control)) return found;
    if (auto* window = dynamic_cast<TWinControl*>(control))
      if (C* found = FindControlOf<C>(*window)) return found;
  }
  return nullptr;
}

// A control's line as the transcript shows it, indented two blanks a Depth, followed by the
// lines of its controls or, for a list, of its rows.
std::string DescribeControl(TControl& Control, int Depth = 0);
// "row INDEX [x] CAPTION": the box only when the list has check boxes, " selected" when it is.
std::string DescribeRow(const TListItem& Item);

// The page as the transcript shows it: a heading line, then each control in the order of
// the layout with its class, name and aligned bounds, and what it shows.
std::string DescribePage(const TOptionsDialog& Dialog);

// An SVG picture of the dialog: the pages in a column on the left (Pages, with the open one
// marked) and the open page drawn from its controls' aligned geometry.
std::string OptionsPageSvg(const TOptionsDialog& Dialog, const std::vector<String>& PageCaptions);

}  // namespace idehost
