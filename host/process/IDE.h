// idehost's IDE: the process bindings, the services core, the editor window, the registry
// hive, the plug-ins and the features, started and shut down in the IDE's order.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/face/IDEFace.h"
#include "host/features/HostFeature.h"
#include "host/ui/EditWindow.h"

namespace idehost {

// The composition root: makes the features, gives each the IDE's face (and the registry and
// branding features their own parts, THostParts), and steps them through the IDE's life.
class TIDEHost : public TObject, public TIDEFace {
 public:
  // Tells what fails to Status, the run's, which outlives it.
  TIDEHost(std::ostream& Out, THostSettings Settings, TRunStatus& Status);
  ~TIDEHost() override;

  // Lets every feature define its script commands.
  void DefineCommands(TScriptRunner& Runner);
  // Reads the hive, opens the project and loads the plug-ins, reporting what fails.
  void Start();
  void Shutdown() override;
  bool HasShutDown() const override { return shutDown_; }
  void RestartPlugins() override;
  TRunStatus& Status() override { return status_; }
  const TRunStatus& Status() const { return status_; }

  std::ostream& Out() const override { return out_; }
  const THostSettings& Settings() const override { return settings_; }
  TServicesCore& Services() const override { return *services_; }
  const TPluginLoader& Plugins() const override { return plugins_; }
  // Not on the face: of the features only the branding one is given them (THostParts).
  TProcessBindings& Bindings() { return bindings_; }

  void OpenFile(const std::string& Path) override;
  void ConfineOpenedFiles(std::vector<std::filesystem::path> Folders) override {
    openBelow_ = std::move(Folders);
  }
  TEditWindow* EditWindow() const override { return editWindow_.get(); }

  void AddPluginRegistrations(std::vector<TLeftover>& Out) const override;
  TIDEView View() const override;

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
  TRunStatus& status_;
  THostSettings settings_;
  std::filesystem::path registryFile_;
  TRegistryHive hive_;
  // Before what it binds, which it unbinds when the host goes.
  TProcessBindings bindings_;
  THiveStore hiveStore_;
  std::unique_ptr<TServicesCore> services_;
  std::unique_ptr<TEditWindow> editWindow_;
  TPluginLoader plugins_;
  std::vector<std::unique_ptr<THostFeature>> features_;
  std::vector<std::filesystem::path> openBelow_;
  bool started_ = false;
  bool shutDown_ = false;
};

}  // namespace idehost
