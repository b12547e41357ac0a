/*
 * Opens an add-in's options page in a dialog that scripts drive instead of a user: they change its
 * controls, close it, print it as text and draw it as SVG. The dialog makes the page's frame and
 * hands it over, later asks the page to validate, and tells it of the close; these calls run
 * inside HandleErrorsOf. The feature class owns at most one dialog, and its commands reach it
 * through OpenDialog, which raises a script error when there is none. The text and the picture are
 * both made by walking the frame's controls.
 */
#include "host/OptionsDialog.h"

#include <algorithm>
#include <sstream>

#include "host/EnvironmentOptions.h"
#include "host/HostFeature.h"
#include "host/IDE.h"
#include "host/ScriptRunner.h"
#include "host/Svg.h"

namespace idehost {

TOptionsDialog::TOptionsDialog(ComPtr<INTAAddInOptions> Page, TClass FrameClass)
    : page_(std::move(Page)), form_(std::make_unique<TForm>(nullptr)) {
  form_->SetName(u"OptionsDialog");
  form_->SetCaption(u"Options");
  // Without a class no frame is made and the page's FrameCreated is not called; text and picture
  // then say that there is no frame.
  if (FrameClass) CreateFrame(FrameClass);
}

TOptionsDialog::~TOptionsDialog() = default;

void TOptionsDialog::CreateFrame(TClass FrameClass) {
  Application->HandleErrorsOf(form_.get(), [&] {
    if (!FrameClass->InheritsFrom(TCustomFrame::StaticClass()))
      throw EInvalidCast(u"Class " + String(FrameClass->Name) + u" is no frame class");
    // The form owns what was made, also when it turns out to be no frame.
    frame_ = dynamic_cast<TCustomFrame*>(CreateComponentOfClass(FrameClass, form_.get()));
    if (!frame_) throw EInvalidCast(u"Class " + String(FrameClass->Name) + u" made no frame");
    // The frame gets its parent before the page hears of it, so code in FrameCreated finds it
    // already placed on the form.
    frame_->SetParent(form_.get());
    page_->FrameCreated(frame_);
  });
}

bool TOptionsDialog::ValidateContents() {
  // Set to true only when the page's own check returns true, so an error thrown inside that check
  // counts as not valid.
  bool valid = false;
  Application->HandleErrorsOf(form_.get(), [&] { valid = page_->ValidateContents(); });
  return valid;
}

void TOptionsDialog::DialogClosed(bool Accepted) {
  Application->HandleErrorsOf(form_.get(), [&] { page_->DialogClosed(Accepted); });
}

namespace {

std::string Quoted(const String& Text) {
  return '"' + StringToUtf8(Text) + '"';
}

std::string Bounds(const TControl& Control) {
  return std::to_string(Control.Left()) + ',' + std::to_string(Control.Top()) + ',' +
         std::to_string(Control.Width()) + ',' + std::to_string(Control.Height());
}

// A component made by code may have no name.
std::string NameOf(const TComponent& Component) {
  return Component.Name().empty() ? "(unnamed)" : StringToUtf8(Component.Name());
}

bool IsBold(const TControl& Control) {
  return Control.Font()->Style().Contains(fsBold);
}

// "row INDEX [x] caption", with " selected" when it is.
std::string DescribeRow(const TListItem& Item) {
  std::string line = "row " + std::to_string(Item.Index()) + ' ';
  // The mark appears only in lists with check boxes; otherwise a line reads like "row 2 Caption".
  if (Item.ListView()->Checkboxes()) line += Item.Checked() ? "[x] " : "[ ] ";
  line += StringToUtf8(Item.Caption());
  if (Item.Selected()) line += " selected";
  return line;
}

// One control's line (or lines, for a list and its rows).
std::string DescribeControl(TControl& Control, int Depth = 0) {
  // Two spaces a level: a control inside a panel on the frame has Depth 1 and is indented by two.
  const std::string indent(static_cast<size_t>(Depth) * 2, ' ');
  std::string text =
      indent + "control " + StringToUtf8(Control.ClassName()) + ' ' + NameOf(Control) + ' ' + Bounds(Control);
  if (auto* label = dynamic_cast<TLabel*>(&Control)) {
    text += ' ' + Quoted(label->Caption());
    if (IsBold(*label)) text += " bold";
  }
  auto* window = dynamic_cast<TWinControl*>(&Control);
  // Tab order belongs to windowed controls, so a label's line has no such part.
  if (window) text += " tab " + std::to_string(window->TabOrder());
  if (auto* edit = dynamic_cast<TEdit*>(&Control)) text += " text " + Quoted(edit->Text());
  auto* list = dynamic_cast<TListView*>(&Control);
  if (list)
    for (int i = 0; i < list->Columns()->Count(); ++i)
      text += " column " + Quoted(list->Columns()->Items(i)->Caption());
  text += '\n';
  // A list shows its rows, one level deeper; other windowed controls show their children by
  // recursion.
  if (list)
    for (int i = 0; i < list->Items()->Count(); ++i)
      text += indent + "  " + DescribeRow(*list->Items()->Item(i)) + '\n';
  else if (window)
    for (int i = 0; i < window->ControlCount(); ++i) text += DescribeControl(*window->Controls(i), Depth + 1);
  return text;
}

}  // namespace

std::string DescribePage(const TOptionsDialog& Dialog) {
  INTAAddInOptions& page = Dialog.Page();
  std::string text = "page " + Quoted(page.GetCaption()) + " area " + Quoted(page.GetArea()) +
                     " help-context " + std::to_string(page.GetHelpContext()) + " insight " +
                     (page.IncludeInIDEInsight() ? "on" : "off") + '\n';
  const TCustomFrame* frame = Dialog.Frame();
  // The page's own line is given even when there is no frame to describe.
  if (!frame) return text + "frame none\n";
  text += "frame " + StringToUtf8(frame->ClassName()) + ' ' + NameOf(*frame) + ' ' + Bounds(*frame) + '\n';
  for (int i = 0; i < frame->ControlCount(); ++i) text += DescribeControl(*frame->Controls(i));
  return text;
}

// ---------------------------------------------------------------------------
// The picture

namespace {

// Collects SVG elements in the order they are drawn, so a later shape covers an earlier one.
// Finish puts the root element around them, which is why the picture's size is needed only at the
// end. Text is XML-escaped, but colours are inserted as given.
class TSvgWriter {
 public:
  void Rect(int X, int Y, int Width, int Height, const char* Fill, const char* Stroke = "none") {
    svg_ += "<rect x=\"" + N(X) + "\" y=\"" + N(Y) + "\" width=\"" + N(Width) + "\" height=\"" + N(Height) +
            "\" fill=\"" + Fill + "\" stroke=\"" + Stroke + "\"/>\n";
  }
  void Line(int X1, int Y1, int X2, int Y2, const char* Stroke) {
    svg_ += "<line x1=\"" + N(X1) + "\" y1=\"" + N(Y1) + "\" x2=\"" + N(X2) + "\" y2=\"" + N(Y2) +
            "\" stroke=\"" + Stroke + "\"/>\n";
  }
  // X, Y is the corner of the check box: Tick(5, 2) runs from 8,9 through 10,12 to 15,5, inside
  // the 13-pixel box drawn at the same corner.
  void Tick(int X, int Y) {
    svg_ += "<polyline points=\"" + N(X + 3) + ',' + N(Y + 7) + ' ' + N(X + 5) + ',' + N(Y + 10) + ' ' +
            N(X + 10) + ',' + N(Y + 3) + "\" fill=\"none\" stroke=\"#202020\" stroke-width=\"2\"/>\n";
  }
  // Y is the text's baseline.
  void Text(int X, int Y, const String& Text, bool Bold = false, const char* Fill = "#000000") {
    svg_ += "<text x=\"" + N(X) + "\" y=\"" + N(Y) + "\" fill=\"" + Fill + '"' +
            (Bold ? " font-weight=\"bold\"" : "") + " xml:space=\"preserve\">" + XmlEscaped(Text) +
            "</text>\n";
  }
  std::string Finish(int Width, int Height) const {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + N(Width) + "\" height=\"" + N(Height) +
           "\" font-family=\"Tahoma, 'DejaVu Sans', sans-serif\" font-size=\"11\">\n" + svg_ + "</svg>\n";
  }

 private:
  static std::string N(int Value) { return std::to_string(Value); }
  std::string svg_;
};

constexpr int RowHeight = 17;
constexpr int HeaderHeight = 19;

// Draws the background first, then header captions for a report view, then rows from the top until
// the next would not fit.
void DrawListView(TSvgWriter& Svg, TListView& List, int X, int Y) {
  Svg.Rect(X, Y, List.Width(), List.Height(), "#ffffff", "#828790");
  if (List.ViewStyle() == vsReport && List.Columns()->Count() > 0) {
    Svg.Line(X + 1, Y + HeaderHeight, X + List.Width() - 1, Y + HeaderHeight, "#e5e5e5");
    int columnX = X;
    for (int i = 0; i < List.Columns()->Count(); ++i) {
      const TListColumn& column = *List.Columns()->Items(i);
      // An auto-sized column takes all the width left of the list: after a column of 120 in a list
      // of 300 it gets 180.
      const int width = column.AutoSize() ? List.Width() - (columnX - X) : column.Width();
      Svg.Text(columnX + 6, Y + 14, column.Caption());
      Svg.Line(columnX + width - 1, Y + 1, columnX + width - 1, Y + HeaderHeight, "#e5e5e5");
      columnX += width;
    }
  }
  // Rows begin below the header's height even when the list draws no header.
  int rowY = Y + HeaderHeight + 1;
  // Only whole rows are drawn. In a list 100 high they start at 20, 37, 54 and 71; one at 88 would
  // end at 105 and is left out.
  for (int i = 0; i < List.Items()->Count() && rowY + RowHeight <= Y + List.Height();
       ++i, rowY += RowHeight) {
    const TListItem& item = *List.Items()->Item(i);
    // The highlight comes before the box and the text, or it would hide them.
    if (item.Selected()) Svg.Rect(X + 1, rowY, List.Width() - 2, RowHeight, "#cce8ff");
    int textX = X + 6;
    if (List.Checkboxes()) {
      Svg.Rect(X + 5, rowY + 2, 13, 13, "#ffffff", "#333333");
      if (item.Checked()) Svg.Tick(X + 5, rowY + 2);
      // The check box spans X + 5 to X + 18, so the caption starts to the right of it.
      textX = X + 24;
    }
    Svg.Text(textX, rowY + 13, item.Caption());
    if (List.GridLines())
      Svg.Line(X + 1, rowY + RowHeight, X + List.Width() - 1, rowY + RowHeight, "#f0f0f0");
  }
}

// Parent's controls, with Parent's client area at X, Y.
void DrawControls(TSvgWriter& Svg, const TWinControl& Parent, int X, int Y) {
  for (int i = 0; i < Parent.ControlCount(); ++i) {
    TControl& control = *Parent.Controls(i);
    // Skipping a hidden control also skips everything inside it.
    if (!control.Visible()) continue;
    const int left = X + control.Left(), top = Y + control.Top();
    // Edit boxes and lists are windowed controls too, so the general TWinControl case has to come
    // last; earlier it would treat them as plain containers and their text and rows would be lost.
    if (auto* label = dynamic_cast<TLabel*>(&control)) {
      Svg.Text(left, top + control.Height() - 2, label->Caption(), IsBold(*label));
    } else if (auto* edit = dynamic_cast<TEdit*>(&control)) {
      Svg.Rect(left, top, edit->Width(), edit->Height(), "#ffffff", "#7a7a7a");
      // The baseline is a little below the middle: an edit box 21 high has it 14 below its top.
      Svg.Text(left + 4, top + edit->Height() / 2 + 4, edit->Text());
    } else if (auto* list = dynamic_cast<TListView*>(&control)) {
      DrawListView(Svg, *list, left, top);
    } else if (auto* window = dynamic_cast<TWinControl*>(&control)) {
      // A container has no outline of its own here; only its children are drawn, offset by its
      // position.
      DrawControls(Svg, *window, left, top);
    }
  }
}

void DrawButton(TSvgWriter& Svg, int X, int Y, const String& Caption) {
  Svg.Rect(X, Y, 75, 23, "#e1e1e1", "#adadad");
  // Centres the caption by counting three pixels, about half a letter, for each character: "OK"
  // starts at 31 and "Cancel" at 19 of the 75 pixels.
  Svg.Text(X + 37 - static_cast<int>(Caption.size()) * 3, Y + 16, Caption);
}

}  // namespace

std::string OptionsPageSvg(const TOptionsDialog& Dialog, const std::vector<String>& PageCaptions) {
  constexpr int TreeWidth = 170, Margin = 8, TitleHeight = 28, ButtonRow = 40;
  const TCustomFrame* frame = Dialog.Frame();
  // An empty page still gets room for the page list and the buttons.
  const int pageWidth = std::max(frame ? frame->Left() + frame->Width() : 0, 320);
  const int pageHeight = std::max(frame ? frame->Top() + frame->Height() : 0, 240);
  // The smallest picture, with a page area of 320 by 240, is 8 + 170 + 8 + 320 + 8 = 514 wide and
  // 28 + 8 + 240 + 40 = 316 high.
  const int width = Margin + TreeWidth + Margin + pageWidth + Margin;
  const int height = TitleHeight + Margin + pageHeight + ButtonRow;
  const int pageX = Margin + TreeWidth + Margin, pageY = TitleHeight + Margin;

  TSvgWriter svg;
  svg.Rect(0, 0, width, height, "#f0f0f0", "#808080");
  svg.Rect(0, 0, width, TitleHeight, "#2b579a");
  svg.Text(Margin, 19, Dialog.Form().Caption(), true, "#ffffff");
  svg.Rect(Margin, pageY, TreeWidth, pageHeight, "#ffffff", "#828790");
  const String openCaption = Dialog.Page().GetCaption();
  int rowY = pageY + 2;
  for (const String& caption : PageCaptions) {
    // The open page is found by its caption with letter case ignored, so pages that share a
    // caption are all highlighted.
    if (SameText(caption, openCaption)) svg.Rect(Margin + 1, rowY, TreeWidth - 2, RowHeight, "#cce8ff");
    svg.Text(Margin + 8, rowY + 13, caption);
    rowY += RowHeight;
  }
  if (frame)
    DrawControls(svg, *frame, pageX + frame->Left(), pageY + frame->Top());
  else
    svg.Text(pageX + 8, pageY + 20, u"(the page was not visited)");
  const int buttonY = height - ButtonRow + 9;
  // The buttons are placed from the right edge: in a picture 514 wide, Cancel starts at 431 and OK
  // at 350, with 6 pixels between them.
  DrawButton(svg, width - Margin - 75 - 6 - 75, buttonY, u"OK");
  DrawButton(svg, width - Margin - 75, buttonY, u"Cancel");
  return svg.Finish(width, height);
}

// ---------------------------------------------------------------------------
// The feature: the environment options service and the dialog's script commands

namespace {

constexpr char16_t PluginPageCaption[] = u"Tracepin";

// Offers the environment options service to plug-ins while the feature lives, and owns the open
// dialog. Its messages go to the IDE's output, where each step of the dialog leaves a line.
class TOptionsDialogFeature : public THostFeature {
 public:
  explicit TOptionsDialogFeature(TIDEHost& IDE) : ide_(IDE), services_(new TEnvironmentOptionsServices()) {
    // Set before the service is offered, so no page can be unregistered without the feature
    // hearing of it.
    services_->SetOnUnregister([this](INTAAddInOptions& page) { PageUnregistered(page); });
    IDE.Editor().Services().Offer<INTAEnvironmentOptionsServices>(services_);
  }
  ~TOptionsDialogFeature() override {
    // The dialog goes while the service is still complete. The callback is unset next because it
    // captures this, and a holder of the service could outlast the feature.
    dialog_.reset();
    services_->SetOnUnregister({});
    ide_.Editor().Services().Withdraw(INTAEnvironmentOptionsServices::IID);
  }

  // The plug-ins' code is unloaded next: an open dialog closes while its code is there.
  void WizardsReleased() override {
    if (dialog_) {
      ide_.Out() << "dialog options closed cancel (shut-down)\n";
      CloseDialog(false);
    }
  }

  void DefineCommands(TScriptRunner& Runner) override {
    Runner.Define("options", "options [CAPTION]", [this](const TScriptLine& line) {
      ComPtr<INTAAddInOptions> page = PageArgument(line.Arguments);
      // Read into a local before page is moved: within one call's arguments the move might come
      // first and leave nothing to ask.
      const TClass frameClass = page->GetFrameClass();
      Open(std::move(page), frameClass);
    });
    Runner.Define("options-frame", "options-frame CLASS [CAPTION] (the page gets a frame of CLASS)",
                  [this](const TScriptLine& line) {
                    std::istringstream words(line.Arguments);
                    std::string className, caption;
                    words >> className;
                    // Takes the rest of the line, so a caption may hold spaces; std::ws drops the
                    // blanks before it. With no caption, PageArgument falls back to the default
                    // page.
                    std::getline(words >> std::ws, caption);
                    const TComponentClass frameClass = FindClass(Utf8ToString(className));
                    // The dialog checks the class too, but here a wrong one is a script error,
                    // raised before any dialog is announced.
                    if (!frameClass || !frameClass->InheritsFrom(TCustomFrame::StaticClass()))
                      throw EScriptError(Utf8ToString("'" + className + "' is no registered frame class"));
                    Open(PageArgument(caption), frameClass);
                  });
    Runner.Define("options-unvisited", "options-unvisited [CAPTION] (the page's frame is never made)",
                  [this](const TScriptLine& line) { Open(PageArgument(line.Arguments), nullptr); });
    Runner.Define("page", "page", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      ide_.Out() << DescribePage(OpenDialog());
    });
    Runner.Define("check", "check ROW on|off", [this](const TScriptLine& line) {
      ExpectWords(line, 2);
      const std::string state = line.Words()[1];
      if (state != "on" && state != "off") throw EScriptUsage();
      TListView& list = PageControl<TListView>("list");
      TListItem& item = Row(list, line.Words()[0]);
      // A click flips the box, so it is sent only when the state differs; asking for the state a
      // row already has just prints the row.
      if (item.Checked() != (state == "on") && !list.ClickCheckBox(&item))
        throw EScriptError(u"the page's list has no check boxes");
      ide_.Out() << DescribeRow(item) << '\n';
    });
    Runner.Define("select-row", "select-row ROW", [this](const TScriptLine& line) {
      ExpectWords(line, 1);
      TListView& list = PageControl<TListView>("list");
      TListItem& item = Row(list, line.Words()[0]);
      list.ClickItem(&item);
      ide_.Out() << DescribeRow(item) << '\n';
    });
    Runner.Define("template", "template TEXT (the edit box's whole text; escapes \\n, \\t, \\\\)",
                  [this](const TScriptLine& line) {
                    // The text is unescaped before the edit box is looked up, so a bad escape is
                    // reported first and changes nothing.
                    const std::optional<std::string> text = UnescapeText(line.Arguments);
                    if (!text) throw EScriptError(u"TEXT may only hold the escapes \\n, \\t and \\\\");
                    TEdit& edit = PageControl<TEdit>("edit box");
                    edit.SetText(Utf8ToString(*text));
                    ide_.Out() << DescribeControl(edit);
                  });
    Runner.Define("ok", "ok", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      // OpenDialog raises the error when nothing is open, so dialog_ can be used directly below. A
      // page that is not valid keeps the dialog open for further changes and another "ok".
      if (!OpenDialog().ValidateContents()) {
        ide_.Out() << "dialog options stays open: the page " << Quoted(dialog_->Page().GetCaption())
                   << " is not valid\n";
        return;
      }
      // Printed before the close, so whatever the page causes as it hears of it comes later in the
      // output.
      ide_.Out() << "dialog options closed ok\n";
      CloseDialog(true);
    });
    Runner.Define("cancel", "cancel", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      // Called only for the error it raises when no dialog is open.
      OpenDialog();
      ide_.Out() << "dialog options closed cancel\n";
      CloseDialog(false);
    });
    Runner.Define("snapshot", "snapshot FILE.svg (the open options dialog)", [this](const TScriptLine& line) {
      ExpectWords(line, 1);
      std::vector<String> captions;
      // The captions of all registered pages fill the page list at the picture's left, not only
      // that of the open one.
      for (const ComPtr<INTAAddInOptions>& page : services_->Pages()) captions.push_back(page->GetCaption());
      const std::string svg = OptionsPageSvg(OpenDialog(), captions);  // no file without a dialog
      WriteSvgFile(line.Arguments, svg);
      ide_.Out() << "snapshot " << line.Arguments << '\n';
    });
  }

 private:
  ComPtr<INTAAddInOptions> PageArgument(const std::string& Caption) const {
    // An empty caption stands for the default page, so scripts can leave it out.
    const String caption = Caption.empty() ? String(PluginPageCaption) : Utf8ToString(Caption);
    ComPtr<INTAAddInOptions> page = services_->FindPage(caption);
    if (!page) throw EScriptError(u"no options page is captioned \"" + caption + u"\"");
    return page;
  }

  void Open(ComPtr<INTAAddInOptions> Page, TClass FrameClass) {
    // Refused before anything is printed or built, so the dialog that is open stays as it was.
    if (dialog_) throw EScriptError(u"the options dialog is open already (close it with 'ok' or 'cancel')");
    // Announced before the frame is made, so errors from making it follow this line.
    ide_.Out() << "dialog options opened\n";
    dialog_ = std::make_unique<TOptionsDialog>(std::move(Page), FrameClass);
    ide_.Out() << DescribePage(*dialog_);
  }

  TOptionsDialog& OpenDialog() const {
    if (!dialog_) throw EScriptError(u"no options dialog is open (use 'options')");
    return *dialog_;
  }

  // A plug-in that goes while its page is open (at shut-down) takes the page from the dialog.
  void PageUnregistered(INTAAddInOptions& Page) {
    // Compares the page objects, not captions: another page that goes leaves the dialog open.
    if (!dialog_ || &dialog_->Page() != &Page) return;
    ide_.Out() << "dialog options closed cancel (its page was unregistered)\n";
    CloseDialog(false);
  }

  // The dialog is gone whatever the page does as it hears of the close.
  void CloseDialog(bool Accepted) {
    // dialog_ is empty from here on, so a page that unregisters itself while it hears of the close
    // finds no open dialog in PageUnregistered, and is not closed twice.
    const std::unique_ptr<TOptionsDialog> dialog = std::move(dialog_);
    dialog->DialogClosed(Accepted);
  }

  template <class C>
  C& PageControl(const char* What) const {
    const TCustomFrame* frame = OpenDialog().Frame();
    // A dialog without a frame has no controls, so it ends in the same error as a page that lacks
    // this kind.
    C* control = frame ? FindControlOf<C>(*frame) : nullptr;
    if (!control) throw EScriptError(Utf8ToString(std::string("the open page has no ") + What));
    return *control;
  }

  // Turns a script's word into a row of the list. Rows count from 0, as DescribeRow prints them: a
  // list of three takes 0 to 2.
  static TListItem& Row(TListView& List, const std::string& Word) {
    const int32_t row = IntegerArgument(Word, "ROW");
    if (row < 0 || row >= List.Items()->Count())
      throw EScriptError(Utf8ToString("the page's list has no row " + Word));
    return *List.Items()->Item(row);
  }

  TIDEHost& ide_;
  ComPtr<TEnvironmentOptionsServices> services_;
  std::unique_ptr<TOptionsDialog> dialog_;
};

// Defined for the effect of its initializer, which registers the feature as the program starts.
const bool Registered = RegisterHostFeature<TOptionsDialogFeature>("options");

}  // namespace

}  // namespace idehost
