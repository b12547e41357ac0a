// Whole files as the host keeps its settings in them, through the system's file calls.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class TFileReadStatus { frsRead, frsMissing, frsFailed };

struct TFileRead {
  TFileReadStatus Status = TFileReadStatus::frsRead;
  std::string Text;    // the file's bytes, when read
  std::string Reason;  // the system's reason, when it failed
};

// Reads a regular file only: a folder, a pipe or a device fails, as such could be read without
// end or wait for a writer.
TFileRead ReadWholeFile(const std::filesystem::path& File);

// The step of a replacement that failed ("writing", "replacing" ...) and the system's reason.
struct TFileFailure {
  std::string Step;
  std::string Reason;
};

// Replaces File with Text at once, through a temporary file beside it that is flushed to disk
// and renamed over File: a reader sees the old file or the new one, never a part. POSIX keeps
// a replaced file's permissions and makes a new one private to the user; Windows gives either
// the folder's security. On POSIX a symbolic link stays and the file it names is replaced. On
// a failure File is as it was and no temporary file is left. File's folder must exist.
std::optional<TFileFailure> ReplaceWholeFile(const std::filesystem::path& File, std::string_view Text);

// Where the user's programs keep their settings: $XDG_CONFIG_HOME, else ~/.config; on
// Windows the roaming application data folder (%APPDATA%).
std::filesystem::path UserConfigFolder();
