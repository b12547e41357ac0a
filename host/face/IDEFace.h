// The IDE as its features and the page (host/serve) see it: what a command needs, and what
// the features show, asked of them. The IDE's life (host/process) answers it; nothing here
// knows a feature or the page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/face/PluginLoader.h"
#include "host/script/RunStatus.h"
#include "host/services/ServicesCore.h"

namespace idehost {

class TEditWindow;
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

// Something the plug-ins left behind: printed as "leftover KIND DETAIL" at shut-down.
struct TLeftover {
  std::string Kind;  // object, page, about, menu-item, timers, registry-keys, bitmaps
  std::string Detail;
  friend bool operator==(const TLeftover&, const TLeftover&) = default;
};

// What the features hold open that another front end draws too, each filling in its part.
struct TIDEView {
  // The open options dialog (null when none) and the captions of the pages it lists.
  const TOptionsDialog* OptionsDialog = nullptr;
  std::vector<String> OptionsPageCaptions;
};

// Errors name files by their absolute paths; the transcript shows them as DisplayName does.
// A path starts the message or follows a quote.
std::string BelowWorkingFolder(std::string Text);

class TIDEFace {
 public:
  virtual ~TIDEFace() = default;

  // Releases the plug-ins as the IDE does at exit, unloads them and saves what is left of the
  // hive's changes (a key closed or flushed is saved at once).
  // Only the first call does anything.
  virtual void Shutdown() = 0;
  virtual bool HasShutDown() const = 0;
  // Releases and unloads the plug-ins as Shutdown does, then loads and enters them again, as
  // the IDE does when packages are reloaded; the IDE itself runs on.
  virtual void RestartPlugins() = 0;
  // What went wrong so far that the exit status tells.
  virtual TRunStatus& Status() = 0;

  // Where the IDE shows what happens: the transcript.
  virtual std::ostream& Out() const = 0;
  virtual const THostSettings& Settings() const = 0;
  virtual TServicesCore& Services() const = 0;
  virtual const TPluginLoader& Plugins() const = 0;

  // Opens a file in the editor, creating the editor window on the first open.
  virtual void OpenFile(const std::string& Path) = 0;
  // While Folders are given, OpenFile reads a file only when it lies below one of them, every
  // link followed (the page's lines); none lifts that.
  virtual void ConfineOpenedFiles(std::vector<std::filesystem::path> Folders) = 0;
  virtual TEditWindow* EditWindow() const = 0;

  // Asked of every feature: what the loaded plug-ins still have registered with them, one
  // leftover each, and what they show.
  virtual void AddPluginRegistrations(std::vector<TLeftover>& Out) const = 0;
  virtual TIDEView View() const = 0;

  // A file name as the transcript shows it: relative to the working folder when below it.
  std::string DisplayName(const String& FileName) const;
  // Shows an error in the transcript as "error CLASS: MESSAGE", with the message (UTF-8)
  // passed through Shown first when it is given.
  void ReportError(const Exception& Error, const std::function<std::string(std::string)>& Shown = {});
};

}  // namespace idehost
