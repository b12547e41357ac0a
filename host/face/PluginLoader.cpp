#include "host/face/PluginLoader.h"

#include "platformhost/Libraries.h"
#include "platform/vcl/Forms.h"

namespace idehost {

namespace {
// The registration callback is a plain function: it files wizards with the plug-in
// being entered at the time.
TLoadedPlugin* EnteringPlugin = nullptr;

bool RegisterWizard(IOTAWizard* Wizard) {
  if (!EnteringPlugin || !Wizard) return false;
  EnteringPlugin->Wizards.emplace_back(Wizard);
  return true;
}

String LoaderError(const std::string& path, const std::string& reason) {
  return Utf8ToString("Cannot load plug-in " + path + ": " + reason);
}
}  // namespace

TPluginLoader::~TPluginLoader() {
  UnloadAll();
}

TLoadedPlugin& TPluginLoader::Load(const std::string& Path, IBorlandIDEServices* Services) {
  std::string reason;
  void* library = LoadLibraryFile(Path, reason);
  if (!library) throw EPluginLoadError(LoaderError(Path, reason));
  // The system hands out the same module again; entering it twice would register a second
  // wizard over the first one's module-wide state, as an IDE never does.
  for (const TLoadedPlugin& loaded : plugins_)
    if (loaded.Library == library) {
      FreeLibraryFile(library);
      throw EPluginLoadError(LoaderError(Path, "it is loaded already, as " + loaded.Path));
    }
  auto entry = reinterpret_cast<TWizardInitProc>(GetLibraryProc(library, WizardEntryPoint));
  if (!entry) {
    FreeLibraryFile(library);
    throw EPluginLoadError(LoaderError(Path, std::string("no entry point ") + WizardEntryPoint));
  }
  TLoadedPlugin& plugin = plugins_.emplace_back();
  plugin.Path = Path;
  plugin.Library = library;
  EnteringPlugin = &plugin;
  try {
    plugin.EntryResult = entry(Services, RegisterWizard, plugin.Terminate);
  } catch (...) {
    EnteringPlugin = nullptr;
    throw;
  }
  EnteringPlugin = nullptr;
  return plugin;
}

void TPluginLoader::ReleaseWizards() {
  for (TLoadedPlugin& plugin : plugins_) {
    for (ComPtr<IOTAWizard>& wizard : plugin.Wizards)
      Application->HandleErrorsOf(nullptr, [&] { wizard.reset(); });
    plugin.Wizards.clear();
  }
}

void TPluginLoader::UnloadAll() {
  // Every wizard goes before any code is unmapped: a wizard's destructor may still run
  // code of another library.
  ReleaseWizards();
  while (!plugins_.empty()) {
    TLoadedPlugin& plugin = plugins_.back();
    if (plugin.Terminate) Application->HandleErrorsOf(nullptr, plugin.Terminate);
    FreeLibraryFile(plugin.Library);
    plugins_.pop_back();
  }
}

}  // namespace idehost
