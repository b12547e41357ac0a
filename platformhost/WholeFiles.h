// Whole files as the host keeps its settings in them, through the system's file calls, and
// the lock under which processes that share such a file take turns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/System.h"

// A read, a replacing or a lock of a whole file that did not come about: the message is why,
// in the system's words (or the limits' own), after the step that failed where it has steps.
// A missing file is no failure of a read.
DECLARE_EXCEPTION(EFileSystemError, Exception)

// What a read takes. A file over MaxBytes fails before a byte of it is read. With Below set,
// the file is read only when its path, every part existing and every link followed, lies
// below one of those folders, and it is read from the handle that was checked: a link or a
// folder swapped in meanwhile cannot lead outside (POSIX: openat2 beneath the folder, else
// O_NOFOLLOW and the descriptor's own path; Windows: the handle's final path).
struct TReadLimits {
  uint64_t MaxBytes = UINT64_MAX;
  std::vector<std::filesystem::path> Below;
};

// Reads the file's bytes into Text; false, Text as it was, when there is no file. Reads a regular
// file only: a folder, a pipe or a device fails, as such could be read without end or wait for a
// writer. EFileSystemError when it fails, Text as it was. The file is closed on every way out.
bool ReadWholeFile(const std::filesystem::path& File, std::string& Text, const TReadLimits& Limits = {});

// Replaces File with Text at once, through a temporary file beside it that is flushed to disk
// and renamed over File: a reader sees the old file or the new one, never a part. POSIX keeps
// a replaced file's owner and permissions (a file whose owner cannot be kept is not replaced)
// and makes a new one private to the user; Windows gives either the folder's security. A
// read-only file (no write permission on POSIX, the read-only attribute on Windows) is not
// replaced, as Windows refuses to. On POSIX a symbolic link stays and the file it names is
// replaced, or made when missing. On a failure File is as it was and no temporary file is
// left, and EFileSystemError's message starts with the step that failed ("writing: ...").
// File's folder must exist.
void ReplaceWholeFile(const std::filesystem::path& File, std::string_view Text);
// Removes the temporary files of File's replacing that a killed process left beside it (this
// user's own, by their names). Only for a caller that holds File's TFileLock, under which
// every writer of File replaces it, so none of them is still being written.
void RemoveStaleTemporaryFiles(const std::filesystem::path& File);

// An exclusive lock on File for the processes that take it: File with ".lock" added, beside
// the file a symbolic link names, made when missing and left for the next taker. The
// constructor waits while another holds it (flock on POSIX, LockFileEx on Windows), and raises
// EFileSystemError with the step that failed ("cannot lock it: ...") when it cannot take it; the
// lock goes with the object. File's folder must exist.
class TFileLock {
 public:
  explicit TFileLock(const std::filesystem::path& File);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

 private:
  intptr_t handle_;  // the lock file's descriptor or handle
};

// Where the user's programs keep their settings: $XDG_CONFIG_HOME, else ~/.config; on
// Windows the roaming application data folder (%APPDATA%).
std::filesystem::path UserConfigFolder();
