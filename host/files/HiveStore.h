// The current user's hive kept in its file as the registry keeps a hive on disk: what this
// process writes is in the file once the key is closed or flushed, applied under the file's
// lock to what the file holds then, so other processes' saves stay; a key that is opened takes
// in what others saved. A file that could not be read at start-up is never written.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/files/RegistryFile.h"
#include "hosting/CurrentUserHive.h"
#include "platform/win32/RegistryHive.h"

namespace idehost {

class THiveStore : public TRegistryKeeper {
 public:
  // A line for the transcript, and whether it tells a failure the exit status should show.
  using TReport = std::function<void(const std::string& Line, bool Failure)>;
  // An error, which the IDE shows as it shows every other; it is always a failure.
  using TErrorReport = std::function<void(const Exception& Error)>;

  THiveStore(TRegistryHive& Hive, std::filesystem::path File, TReport Report, TErrorReport ReportError);

  // Reads the file into the hive, its values over those there before.
  void Load();
  // Saves this process's changes since the last load or save.
  void Save();

  void Opening() override;
  void Flush() override { Save(); }

 private:
  void SaveChanges();
  // Makes the hive what the file holds with this process's unsaved changes over it.
  void TakeIn(TRegistryHive Stored);

  TRegistryHive& hive_;
  std::filesystem::path file_;
  TReport report_;
  TErrorReport reportError_;
  TRegistryHive saved_;  // the file as this process last read or wrote it
  TRegistryFileForm form_ = TRegistryFileForm::rffUtf8;
  String damage_;  // why the file could not be read at start-up; empty when it could
  bool refusalTold_ = false;
};

}  // namespace idehost
