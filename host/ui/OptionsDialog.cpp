/*
 * Hosts an add-in's options page in a form and describes the page as text. Creating the frame,
 * validating and closing run inside HandleErrorsOf, so an error of the page there does not reach
 * the caller. DescribePage writes the heading and the frame's line, then DescribeControl goes down
 * through the controls, one line each.
 */
#include "host/ui/OptionsDialog.h"

#include "host/script/Quoting.h"

namespace idehost {

TOptionsDialog::TOptionsDialog(ComPtr<INTAAddInOptions> Page, TClass FrameClass)
    : page_(std::move(Page)), form_(std::make_unique<TForm>(nullptr)) {
  form_->SetName(u"OptionsDialog");
  form_->SetCaption(u"Options");
  if (FrameClass) CreateFrame(FrameClass);
}

TOptionsDialog::~TOptionsDialog() = default;

void TOptionsDialog::CreateFrame(TClass FrameClass) {
  Application->HandleErrorsOf(form_.get(), [&] {
    // Checked before anything is made, so a class of another kind is never constructed. Both
    // errors thrown here are handled like one from the page itself.
    if (!FrameClass->InheritsFrom(TCustomFrame::StaticClass()))
      throw EInvalidCast(u"Class " + String(FrameClass->Name) + u" is no frame class");
    // The form owns what was made, also when it turns out to be no frame.
    frame_ = dynamic_cast<TCustomFrame*>(CreateComponentOfClass(FrameClass, form_.get()));
    // frame_ is null in this case, and the page is not told of a frame.
    if (!frame_) throw EInvalidCast(u"Class " + String(FrameClass->Name) + u" made no frame");
    // The frame gets its parent before the page sees it. If FrameCreated then fails, frame_ stays
    // set and the frame remains on the form as far as it was filled.
    frame_->SetParent(form_.get());
    page_->FrameCreated(frame_);
  });
}

bool TOptionsDialog::ValidateContents() {
  // Stays false when the page throws, so an error counts as a refusal.
  bool valid = false;
  Application->HandleErrorsOf(form_.get(), [&] { valid = page_->ValidateContents(); });
  return valid;
}

void TOptionsDialog::DialogClosed(bool Accepted) {
  Application->HandleErrorsOf(form_.get(), [&] { page_->DialogClosed(Accepted); });
}

namespace {

std::string Quoted(const String& Text) {
  return QuoteArgument(StringToUtf8(Text));
}

std::string Bounds(const TControl& Control) {
  // Left, top, width and height, relative to the parent: "8,8,200,150".
  return std::to_string(Control.Left()) + ',' + std::to_string(Control.Top()) + ',' +
         std::to_string(Control.Width()) + ',' + std::to_string(Control.Height());
}

// A component made by code may have no name.
std::string NameOf(const TComponent& Component) {
  return Component.Name().empty() ? "(unnamed)" : StringToUtf8(Component.Name());
}

}  // namespace

std::string DescribeRow(const TListItem& Item) {
  // A ticked and selected first row captioned Name gives "row 0 [x] Name selected".
  std::string line = "row " + std::to_string(Item.Index()) + ' ';
  if (Item.ListView()->Checkboxes()) line += Item.Checked() ? "[x] " : "[ ] ";
  line += EscapeText(StringToUtf8(Item.Caption()));
  if (Item.Selected()) line += " selected";
  return line;
}

std::string DescribeControl(TControl& Control, int Depth) {
  const std::string indent(static_cast<size_t>(Depth) * 2, ' ');
  std::string text =
      indent + "control " + StringToUtf8(Control.ClassName()) + ' ' + NameOf(Control) + ' ' + Bounds(Control);
  if (auto* label = dynamic_cast<TLabel*>(&Control)) {
    text += ' ' + Quoted(label->Caption());
    if (label->Font()->Style().Contains(fsBold)) text += " bold";
  }
  // Edits and lists are window controls too, so their tab order comes before their text or
  // columns. A label is none and gets no tab order.
  auto* window = dynamic_cast<TWinControl*>(&Control);
  if (window) text += " tab " + std::to_string(window->TabOrder());
  if (auto* edit = dynamic_cast<TEdit*>(&Control)) text += " text " + Quoted(edit->Text());
  auto* list = dynamic_cast<TListView*>(&Control);
  if (list)
    for (int i = 0; i < list->Columns()->Count(); ++i)
      text += " column " + Quoted(list->Columns()->Items(i)->Caption());
  text += '\n';
  // A list shows its rows in place of child controls, indented one step deeper than its own line.
  if (list)
    for (int i = 0; i < list->Items()->Count(); ++i)
      text += indent + "  " + DescribeRow(*list->Items()->Item(i)) + '\n';
  else if (window)
    for (int i = 0; i < window->ControlCount(); ++i) text += DescribeControl(*window->Controls(i), Depth + 1);
  return text;
}

std::string DescribePage(const TOptionsDialog& Dialog) {
  INTAAddInOptions& page = Dialog.Page();
  std::string text = "page " + Quoted(page.GetCaption()) + " area " + Quoted(page.GetArea()) +
                     " help-context " + std::to_string(page.GetHelpContext()) + " insight " +
                     (page.IncludeInIDEInsight() ? "on" : "off") + '\n';
  const TCustomFrame* frame = Dialog.Frame();
  // Without a frame the heading still appears, because it comes from the page and not from the
  // frame.
  if (!frame) return text + "frame none\n";
  text += "frame " + StringToUtf8(frame->ClassName()) + ' ' + NameOf(*frame) + ' ' + Bounds(*frame) + '\n';
  // Depth starts at 0 here, so the frame's direct controls are not indented under its line.
  for (int i = 0; i < frame->ControlCount(); ++i) text += DescribeControl(*frame->Controls(i));
  return text;
}

}  // namespace idehost
