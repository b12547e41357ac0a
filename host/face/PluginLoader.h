// Loads plug-in libraries by path and enters them through their wizard entry point, as the
// IDE does at start-up; releases their wizards and unloads them at shut-down.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ide/ToolsAPI.h"

namespace idehost {

DECLARE_EXCEPTION(EPluginLoadError, Exception)

struct TLoadedPlugin {
  std::string Path;
  void* Library = nullptr;                   // LoadLibraryFile's handle
  bool EntryResult = false;                  // what the entry point returned
  TWizardTerminateProc Terminate = nullptr;  // set by the entry point; called before unloading
  std::vector<ComPtr<IOTAWizard>> Wizards;   // registered through the callback
};

class TPluginLoader {
 public:
  TPluginLoader() = default;
  TPluginLoader(const TPluginLoader&) = delete;
  TPluginLoader& operator=(const TPluginLoader&) = delete;
  ~TPluginLoader();

  // Loads the library and calls its entry point with Services; EPluginLoadError when the
  // library cannot be loaded, lacks the entry point or is loaded already. Errors raised
  // inside pass through.
  TLoadedPlugin& Load(const std::string& Path, IBorlandIDEServices* Services);
  const std::deque<TLoadedPlugin>& Plugins() const { return plugins_; }

  // Releases every wizard: the IDE's last references, so their destructors run.
  void ReleaseWizards();
  // Releases what wizards are left, then unloads the libraries, last loaded first, each
  // after its termination callback.
  void UnloadAll();

 private:
  std::deque<TLoadedPlugin> plugins_;  // stable references while more are loaded
};

}  // namespace idehost
