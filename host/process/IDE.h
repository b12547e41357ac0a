// idehost's IDE: the process bindings, the services core, the editor window, the registry
// hive, the plug-ins and the features, started and shut down in the IDE's order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/ui/EditWindow.h"
#include "host/services/ServicesCore.h"
#include "host/features/HostFeature.h"
#include "host/files/HiveStore.h"
#include "host/process/PluginLoader.h"
#include "host/process/RunStatus.h"
#include "platform/win32/RegistryHive.h"

namespace idehost {

class TOptionsDialog;

struct THostSettings {
  std::vector<std::string> Experts;                   // plug-in libraries, loaded in this order
  std::optional<std::filesystem::path> RegistryFile;  // default: DefaultRegistryFile()
  std::string ProjectFile;                            // empty: no project
  std::string Config;                                 // empty: the project's own default
  std::string Platform;                               // empty: the one the project was saved with
  String Title = u"RAD Studio 10.2";
  uint64_t MaxUnitBytes = uint64_t{256} << 20;  // a larger unit is not read
};

// Errors name files by their absolute paths; the transcript shows them as DisplayName does.
// A path starts the message or follows a quote.
std::string BelowWorkingFolder(std::string Text);

class TIDEHost : public TObject {
 public:
  TIDEHost(std::ostream& Out, THostSettings Settings);
  ~TIDEHost() override;

  // Lets every feature define its script commands.
  void DefineCommands(TScriptRunner& Runner);
  // Reads the hive, opens the project and loads the plug-ins, reporting what fails.
  void Start();
  // Releases the plug-ins as the IDE does at exit, unloads them and saves what is left of the
  // hive's changes (a key closed or flushed is saved at once).
  // Only the first call does anything.
  void Shutdown();
  bool HasShutDown() const { return shutDown_; }
  // Releases and unloads the plug-ins as Shutdown does, then loads and enters them again, as
  // the IDE does when packages are reloaded; the IDE itself runs on.
  void RestartPlugins();
  // What went wrong so far that the exit status tells.
  TRunStatus& Status() { return status_; }
  const TRunStatus& Status() const { return status_; }

  std::ostream& Out() const { return out_; }
  const THostSettings& Settings() const { return settings_; }
  TServicesCore& Services() const { return *services_; }
  // The process-wide globals, bound while the host lives.
  TProcessBindings& Bindings() { return bindings_; }
  TRegistryHive& Hive() { return hive_; }
  THiveStore& HiveStore() { return hiveStore_; }
  TPluginLoader& Plugins() { return plugins_; }
  const std::filesystem::path& RegistryFile() const { return registryFile_; }

  // Opens a file in the editor, creating the editor window on the first open.
  void OpenFile(const std::string& Path);
  // While Folders are given, OpenFile reads a file only when it lies below one of them, every
  // link followed (the page's lines); none lifts that.
  void ConfineOpenedFiles(std::vector<std::filesystem::path> Folders) { openBelow_ = std::move(Folders); }
  TEditWindow* EditWindow() const { return editWindow_.get(); }

  // What the loaded plug-ins still have registered with the features, one leftover each.
  void AddPluginRegistrations(std::vector<TLeftover>& Out) const;

  // The open options dialog (null when none) and the captions of the pages it lists, kept by
  // the feature that owns the dialog, so that another front end can draw it.
  const TOptionsDialog* OptionsDialog() const { return optionsDialog_; }
  const std::vector<String>& OptionsPageCaptions() const { return optionsPageCaptions_; }
  void SetOptionsDialog(const TOptionsDialog* Dialog, std::vector<String> PageCaptions) {
    optionsDialog_ = Dialog;
    optionsPageCaptions_ = std::move(PageCaptions);
  }

  // A file name as the transcript shows it: relative to the working folder when below it.
  std::string DisplayName(const String& FileName) const;
  // Shows an error in the transcript as "error CLASS: MESSAGE", with the message (UTF-8)
  // passed through Shown first when it is given.
  void ReportError(const Exception& Error, const std::function<std::string(std::string)>& Shown = {});

 private:
  // Loads and enters the plug-ins of the settings, reporting those that fail.
  void LoadExperts();
  // Releases the wizards, lets the features see what the plug-ins left and let go of what
  // they hold of theirs, and unloads them.
  void ReleasePlugins();
  void ShowError(TObject* Sender, const Exception& Error);
  void ReportModal(const TModalEvent& Event);
  void ReportConversion(TEditBuffer& Buffer);

  std::ostream& out_;
  THostSettings settings_;
  std::filesystem::path registryFile_;
  TRegistryHive hive_;
  // Before what it binds, which it unbinds when the host goes.
  TProcessBindings bindings_;
  THiveStore hiveStore_;
  std::unique_ptr<TServicesCore> services_;
  std::unique_ptr<TEditWindow> editWindow_;
  const TOptionsDialog* optionsDialog_ = nullptr;
  std::vector<String> optionsPageCaptions_;
  TPluginLoader plugins_;
  std::vector<std::unique_ptr<THostFeature>> features_;
  std::vector<std::filesystem::path> openBelow_;
  bool started_ = false;
  bool shutDown_ = false;
  TRunStatus status_;
};

}  // namespace idehost
