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
    Runner.Define(TCommand("options").Optional().Rest("CAPTION", TEmptyArgument::eaAllowed).PageMay(),
                  [this](const TArguments& arguments) {
                    ComPtr<INTAAddInOptions> page = PageArgument(arguments.Word(0));
                    const TClass frameClass = page->GetFrameClass();
                    Open(std::move(page), frameClass);
                  });
    Runner.Define(TCommand("options-frame")
                      .Word("CLASS")
                      .Optional()
                      .Rest("CAPTION", TEmptyArgument::eaAllowed)
                      .Remark("the page gets a frame of CLASS"),
                  [this](const TArguments& arguments) {
                    const std::string &className = arguments.Word(0), &caption = arguments.Word(1);
                    const TComponentClass frameClass = FindClass(Utf8ToString(className));
                    if (!frameClass || !frameClass->InheritsFrom(TCustomFrame::StaticClass()))
                      throw EScriptError(Utf8ToString("'" + className + "' is no registered frame class"));
                    Open(PageArgument(caption), frameClass);
                  });
    Runner.Define(TCommand("options-unvisited")
                      .Optional()
                      .Rest("CAPTION", TEmptyArgument::eaAllowed)
                      .Remark("the page's frame is never made"),
                  [this](const TArguments& arguments) { Open(PageArgument(arguments.Word(0)), nullptr); });
    Runner.Define(TCommand("page"), [this](const TArguments&) {
      ide_.Out() << DescribePage(OpenDialog());
    });
    Runner.Define(RowCommand("check").OnOff().PageMay(), [this](const TArguments& arguments) {
      TListView& list = PageControl<TListView>("list");
      TListItem& item = Row(list, arguments);
      if (item.Checked() != arguments.On(1) && !list.ClickCheckBox(&item))
        throw EScriptError(u"the page's list has no check boxes");
      ide_.Out() << DescribeRow(item) << '\n';
    });
    Runner.Define(RowCommand("select-row").PageMay(), [this](const TArguments& arguments) {
      TListView& list = PageControl<TListView>("list");
      TListItem& item = Row(list, arguments);
      list.ClickItem(&item);
      ide_.Out() << DescribeRow(item) << '\n';
    });
    Runner.Define(TCommand("template")
                      .Text("TEXT", TEmptyArgument::eaAllowed)
                      .Remark("the edit box's whole text, with type's escapes")
                      .PageMay(),
                  [this](const TArguments& arguments) {
                    const String text = arguments.Text(0);
                    TEdit& edit = PageControl<TEdit>("edit box");
                    edit.SetText(text);
                    ide_.Out() << DescribeControl(edit);
                  });
    Runner.Define(TCommand("ok").PageMay(), [this](const TArguments&) {
      if (!OpenDialog().ValidateContents()) {
        ide_.Out() << "dialog options stays open: the page "
                   << QuoteArgument(StringToUtf8(dialog_->Page().GetCaption())) << " is not valid\n";
        return;
      }
      ide_.Out() << "dialog options closed ok\n";
      CloseDialog(true);
    });
    Runner.Define(TCommand("cancel").PageMay(), [this](const TArguments&) {
      OpenDialog();
      ide_.Out() << "dialog options closed cancel\n";
      CloseDialog(false);
    });
    Runner.Define(TCommand("snapshot").Word("FILE.svg").Remark("the open options dialog"), [this](const TArguments& arguments) {
      const std::string svg = OptionsPageSvg(OpenDialog(), PageCaptions());  // no file without a dialog
      WriteFileArgument(arguments.Word(0), svg);
      ide_.Out() << "snapshot " << arguments.Written(0) << '\n';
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

  // A command on ROW, a row of the open page's list.
  TCommand RowCommand(std::string Name) const {
    return std::move(TCommand(std::move(Name)).Integer("ROW", 0, [this] {
      const int32_t rows = PageControl<TListView>("list").Items()->Count();
      if (rows == 0) throw EScriptError(u"the page's list has no rows");
      return int64_t{rows} - 1;
    }));
  }

  static TListItem& Row(TListView& List, const TArguments& Arguments) {
    return *List.Items()->Item(static_cast<int32_t>(Arguments.Integer(0)));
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
