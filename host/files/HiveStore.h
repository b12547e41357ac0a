// The current user's hive kept in its file as the registry keeps a hive on disk.
//
// The rule, for every writer of the file (the store and `regedit`): a change is made under the
// file's lock (TFileLock) as read, change, write, through EditStoredHive. What the file holds
// then is read again, only the writer's own changes are applied to it (the keys it made and
// the values it set since it last read or wrote the file: the last writer wins a value), and
// the file is replaced at once, untouched when nothing changed. So nothing another process
// saved or deleted is lost or brought back. The store saves once a key written through is
// closed or flushed, and before a key is opened takes in (without the lock; a replace is
// atomic) what others saved. A file that could not be read is never written.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/files/RegistryFile.h"
#include "platformhost/CurrentUserHive.h"
#include "platform/win32/RegistryHive.h"

namespace idehost {

// What an edit of the stored hive came to: the file's reading (failed: the file was left as
// it is), the hive as now stored, and why its form changed, if it did.
struct TStoredEdit {
  TFileResult Read;
  TRegistryHive Stored;
  std::optional<String> FormChanged;
};

// Under File's lock reads it (a missing file is an empty hive in Form), lets Change alter the
// hive, and replaces the file when Change made a difference, in the form it was in. Form
// becomes the form the file is in now. ERegistryFileError when the lock cannot be taken or
// the file cannot be written.
TStoredEdit EditStoredHive(const std::filesystem::path& File, TRegistryFileForm& Form,
                           const std::function<void(TRegistryHive&)>& Change);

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
  String refusal_;  // the last save's error, told once while it repeats
};

}  // namespace idehost
