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
#include <string>

#include "host/files/RegistryFile.h"
#include "platformhost/CurrentUserHive.h"
#include "platform/win32/RegistryHive.h"

namespace idehost {

// A hive file the store could not read, and so leaves as it is: the message names the file and
// says why and what is not written. The IDE tells it in the registry's words, not as an error.
DECLARE_EXCEPTION(EHiveKept, Exception)

// Under File's lock reads it (a missing file is an empty hive in Form), lets Change alter the
// hive, and replaces the file when Change made a difference, in the form it was in unless
// that cannot hold it (SaveRegistryFile, which tells Notify). Form becomes the form the file
// is in now; gives the hive as now stored. A file that cannot be read is left as it is, with
// the error ReadRegistryFile raises (EMalformedInput, EFileSystemError); ERegistryFileError
// when the lock cannot be taken or the file cannot be written.
TRegistryHive EditStoredHive(const std::filesystem::path& File, TRegistryFileForm& Form,
                             const std::function<void(TRegistryHive&)>& Change, const TNotify& Notify);

class THiveStore : public TRegistryKeeper {
 public:
  // Where a failure goes, as the store saves inside the plug-ins' registry calls, which must
  // not raise: EHiveKept for a file it cannot read, else the error itself. Each fails the run.
  using TFailure = std::function<void(const Exception& Error)>;

  THiveStore(TRegistryHive& Hive, std::filesystem::path File, TNotify Notify, TFailure Fail);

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
  TNotify notify_;
  TFailure fail_;
  TRegistryHive saved_;  // the file as this process last read or wrote it
  TRegistryFileForm form_ = TRegistryFileForm::rffUtf8;
  String damage_;  // why the file could not be read at start-up; empty when it could
  bool refusalTold_ = false;
  String refusal_;  // the last save's error, told once while it repeats
};

}  // namespace idehost
