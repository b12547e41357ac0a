#include "host/process/IDE.h"

#include "host/files/RegistryFile.h"
#include "host/files/Utf8Path.h"
#include "host/script/Quoting.h"
#include "host/ui/PopupMenus.h"
#include "platformhost/CurrentUserHive.h"

namespace idehost {

TIDEHost::TIDEHost(std::ostream& Out, THostSettings Settings, TRunStatus& Status)
    : out_(Out),
      status_(Status),
      settings_(std::move(Settings)),
      registryFile_(settings_.RegistryFile.value_or(DefaultRegistryFile())),
      hiveStore_(hive_, registryFile_,
                 [this](const String& notice) { out_ << "registry " << StringToUtf8(notice) << '\n'; },
                 [this](const Exception& error) {
                   if (dynamic_cast<const EHiveKept*>(&error))
                     out_ << "registry " << StringToUtf8(error.Message()) << '\n';
                   else
                     ReportError(error);
                   status_.Fail();
                 }),
      services_(std::make_unique<TServicesCore>(bindings_)) {
  bindings_.BindCurrentUserHive(&hive_);
  bindings_.BindExceptionHandler(TExceptionEvent(this, &TIDEHost::ShowError));
  Application->SetTitle(settings_.Title);
  services_->SetModalObserver([this](const TModalEvent& event) { ReportModal(event); });
  services_->SetFileReadObserver([this](TEditBuffer& buffer) { ReportConversion(buffer); });
  services_->SetMaxUnitBytes(settings_.MaxUnitBytes);
  features_ = MakeHostFeatures(*this, {{hive_, hiveStore_, registryFile_}, bindings_});
}

TIDEHost::~TIDEHost() {
  Shutdown();
  SetRegistryKeeper(nullptr);
  // The features go while the window and the services still exist, and the window while the
  // services do.
  features_.clear();
  editWindow_.reset();
  services_.reset();
}

void TIDEHost::DefineCommands(TScriptRunner& Runner) {
  for (const auto& feature : features_) feature->DefineCommands(Runner);
}

void TIDEHost::Start() {
  if (started_) return;
  started_ = true;
  hiveStore_.Load();
  SetRegistryKeeper(&hiveStore_);
  for (const auto& feature : features_) feature->Starting();
  LoadExperts();
  for (const auto& feature : features_) feature->Started();
}

void TIDEHost::Shutdown() {
  if (!started_ || shutDown_) return;
  // Set before the work, so that a call made during the release returns at once.
  shutDown_ = true;
  ReleasePlugins();
  hiveStore_.Save();
  SetRegistryKeeper(nullptr);
}

void TIDEHost::RestartPlugins() {
  ReleasePlugins();
  LoadExperts();
}

void TIDEHost::ReleasePlugins() {
  plugins_.ReleaseWizards();
  for (const auto& feature : features_) feature->WizardsReleased();
  // In reverse, so that a feature lets go before those made ahead of it.
  for (auto feature = features_.rbegin(); feature != features_.rend(); ++feature)
    (*feature)->ReleasePlugins();
  // The screen's popup menus are the IDE's own: an item a plug-in left in one calls nothing more.
  for (TMenuItem* item : BoundPopupMenuItems()) item->SetOnClick({});
  // Comes last, as it unmaps the libraries: anything still pointing into a plug-in's code after
  // this would dangle.
  plugins_.UnloadAll();
}

void TIDEHost::AddPluginRegistrations(std::vector<TLeftover>& Out) const {
  for (const auto& feature : features_) feature->AddRegistrations(Out);
}

TIDEView TIDEHost::View() const {
  TIDEView view;
  for (const auto& feature : features_) feature->AddToView(view);
  return view;
}

void TIDEHost::LoadExperts() {
  // A plug-in that fails marks the run as failed, and the loop goes on with the next one.
  for (const std::string& path : settings_.Experts)
    if (!Application->HandleErrorsOf(nullptr, [&] { plugins_.Load(path, BorlandIDEServices.get()); }))
      status_.Fail();
}

void TIDEHost::OpenFile(const std::string& Path) {
  const std::filesystem::path absolute = std::filesystem::absolute(Utf8Path(Path)).lexically_normal();
  services_->Open(Utf8ToString(absolute.string()), openBelow_);
  if (!editWindow_) editWindow_ = std::make_unique<TEditWindow>(services_.get());
}

// The handler bound in the constructor; unlike the hive store's error callback, it leaves the run
// status alone.
void TIDEHost::ShowError(TObject*, const Exception& Error) {
  ReportError(Error);
}

// A file converted without loss is held as the IDE holds it, which needs no word.
void TIDEHost::ReportConversion(TEditBuffer& Buffer) {
  const TSourceConversion& conversion = Buffer.Conversion();
  if (conversion.Lacking == 0) return;
  out_ << "file " << DisplayName(Buffer.GetFileName()) << " from " << EncodingName(conversion.From) << ": "
       << conversion.Lacking << (conversion.Lacking == 1 ? " character" : " characters")
       << " not in code page " << GetACP() << " became '?'\n";
}

void TIDEHost::ReportModal(const TModalEvent& Event) {
  if (Event.MessageBox) {
    out_ << MessageBoxKind(Event.MessageBox->DlgType) << ' '
         << QuoteArgument(StringToUtf8(Event.MessageBox->Msg)) << '\n';
  }
  if (Event.Breakpoint) {
    const auto& breakpoints = services_->Debugger().Breakpoints();
    // The breakpoint is found by identity and numbered from 1, so the one at index 2 is shown as
    // 3.
    size_t number = 0;
    while (number < breakpoints.size() && breakpoints[number].get() != Event.Breakpoint) ++number;
    out_ << "dialog breakpoint " << number + 1 << " closed " << (Event.Ok ? "ok" : "cancel") << '\n';
  }
}

}  // namespace idehost
