// The options dialog in idehost: the environment options service plug-ins register their
// pages with, and the commands that open the dialog on a page and work its controls.
#include "host/features/HostFeature.h"
#include "host/script/ScriptRunner.h"
#include "host/services/EnvironmentOptions.h"
#include "host/ui/OptionsDialog.h"
#include "host/ui/Svg.h"

namespace idehost {

namespace {

constexpr char16_t PluginPageCaption[] = u"Tracepin";

class TOptionsFeature : public THostFeature {
 public:
  explicit TOptionsFeature(TIDEFace& IDE) : ide_(IDE), services_(new TEnvironmentOptionsServices()) {
    services_->SetOnUnregister([this](INTAAddInOptions& page) { PageUnregistered(page); });
    IDE.Services().Object().Offer<INTAEnvironmentOptionsServices>(services_);
  }
  ~TOptionsFeature() override {
    dialog_.reset();
    services_->SetOnUnregister({});
    ide_.Services().Object().Withdraw(INTAEnvironmentOptionsServices::IID);
  }

  void AddRegistrations(std::vector<TLeftover>& Out) const override {
    for (const ComPtr<INTAAddInOptions>& page : services_->Pages())
      Out.push_back({"page", StringToUtf8(page->GetCaption())});
  }

  void AddToView(TIDEView& View) const override {
    View.OptionsDialog = dialog_.get();
    if (dialog_) View.OptionsPageCaptions = PageCaptions();
  }

  // The plug-ins' code is unloaded next: an open dialog closes while its code is there, and
  // the pages they did not unregister go.
  void ReleasePlugins() override {
    if (dialog_) {
      ide_.Out() << "dialog options closed cancel (shut-down)\n";
      CloseDialog(false);
    }
    services_->TakePages();
  }

  void DefineCommands(TScriptRunner& Runner) override {
    Runner.Define("options", "options [CAPTION]", [this](const TScriptLine& line) {
      ComPtr<INTAAddInOptions> page = PageArgument(ArgumentText(line.Arguments));
      const TClass frameClass = page->GetFrameClass();
      Open(std::move(page), frameClass);
    });
    Runner.Define("options-frame", "options-frame CLASS [CAPTION] (the page gets a frame of CLASS)",
                  [this](const TScriptLine& line) {
                    const auto [classWord, captionWords] = SplitFirstWord(line.Arguments);
                    if (ArgumentText(classWord).empty()) throw EScriptUsage();
                    const std::string className = ArgumentText(classWord),
                                      caption = ArgumentText(captionWords);
                    const TComponentClass frameClass = FindClass(Utf8ToString(className));
                    if (!frameClass || !frameClass->InheritsFrom(TCustomFrame::StaticClass()))
                      throw EScriptError(Utf8ToString("'" + className + "' is no registered frame class"));
                    Open(PageArgument(caption), frameClass);
                  });
    Runner.Define(
        "options-unvisited", "options-unvisited [CAPTION] (the page's frame is never made)",
        [this](const TScriptLine& line) { Open(PageArgument(ArgumentText(line.Arguments)), nullptr); });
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
    Runner.Define("template", "template TEXT (the edit box's whole text, with type's escapes)",
                  [this](const TScriptLine& line) {
                    const String text = TextArgument(line.Arguments, TEmptyArgument::eaAllowed);
                    TEdit& edit = PageControl<TEdit>("edit box");
                    edit.SetText(text);
                    ide_.Out() << DescribeControl(edit);
                  });
    Runner.Define("ok", "ok", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      if (!OpenDialog().ValidateContents()) {
        ide_.Out() << "dialog options stays open: the page "
                   << QuoteArgument(StringToUtf8(dialog_->Page().GetCaption())) << " is not valid\n";
        return;
      }
      ide_.Out() << "dialog options closed ok\n";
      CloseDialog(true);
    });
    Runner.Define("cancel", "cancel", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      OpenDialog();
      ide_.Out() << "dialog options closed cancel\n";
      CloseDialog(false);
    });
    Runner.Define("snapshot", "snapshot FILE.svg (the open options dialog)", [this](const TScriptLine& line) {
      ExpectWords(line, 1);
      const std::string svg = OptionsPageSvg(OpenDialog(), PageCaptions());  // no file without a dialog
      WriteFileArgument(line.Words()[0], svg);
      ide_.Out() << "snapshot " << line.Arguments << '\n';
    });
  }

 private:
  ComPtr<INTAAddInOptions> PageArgument(const std::string& Caption) const {
    const String caption = Caption.empty() ? String(PluginPageCaption) : Utf8ToString(Caption);
    ComPtr<INTAAddInOptions> page = services_->FindPage(caption);
    if (!page)
      throw EScriptError(
          Utf8ToString("no options page is captioned " + QuoteArgument(StringToUtf8(caption))));
    return page;
  }

  void Open(ComPtr<INTAAddInOptions> Page, TClass FrameClass) {
    if (dialog_) throw EScriptError(u"the options dialog is open already (close it with 'ok' or 'cancel')");
    ide_.Out() << "dialog options opened\n";
    dialog_ = std::make_unique<TOptionsDialog>(std::move(Page), FrameClass);
    ide_.Out() << DescribePage(*dialog_);
  }

  std::vector<String> PageCaptions() const {
    std::vector<String> captions;
    for (const ComPtr<INTAAddInOptions>& page : services_->Pages()) captions.push_back(page->GetCaption());
    return captions;
  }

  TOptionsDialog& OpenDialog() const {
    if (!dialog_) throw EScriptError(u"no options dialog is open (use 'options')");
    return *dialog_;
  }

  // A plug-in that goes while its page is open (at shut-down) takes the page from the dialog.
  void PageUnregistered(INTAAddInOptions& Page) {
    if (!dialog_ || &dialog_->Page() != &Page) return;
    ide_.Out() << "dialog options closed cancel (its page was unregistered)\n";
    CloseDialog(false);
  }

  // The dialog is gone whatever the page does as it hears of the close.
  void CloseDialog(bool Accepted) {
    const std::unique_ptr<TOptionsDialog> dialog = std::move(dialog_);
    dialog->DialogClosed(Accepted);
  }

  template <class C>
  C& PageControl(const char* What) const {
    const TCustomFrame* frame = OpenDialog().Frame();
    C* control = frame ? FindControlOf<C>(*frame) : nullptr;
    if (!control) throw EScriptError(Utf8ToString(std::string("the open page has no ") + What));
    return *control;
  }

  static TListItem& Row(TListView& List, const std::string& Word) {
    if (List.Items()->Count() == 0) throw EScriptError(u"the page's list has no rows");
    return *List.Items()->Item(
        static_cast<int32_t>(IntegerArgument(Word, "ROW", 0, List.Items()->Count() - 1)));
  }

  TIDEFace& ide_;
  ComPtr<TEnvironmentOptionsServices> services_;
  std::unique_ptr<TOptionsDialog> dialog_;
};

}  // namespace

std::unique_ptr<THostFeature> MakeOptionsFeature(TIDEFace& IDE) {
  return std::make_unique<TOptionsFeature>(IDE);
}

}  // namespace idehost
