// What the tests do differently on Windows itself, in one place: folders that are no files,
// the environment, other programs' output, a limit on file sizes that makes writes fail as on
// a full disk, and whether bitmaps are counted.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosting/LiveObjects.h"
#include "platform/win32/Gdi.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

// Names of what is not a regular file: Folder itself, and a pipe made in it and a device
// where the system has them (Windows' NUL device).
inline std::vector<std::filesystem::path> PathsOfOtherThanFiles(const std::filesystem::path& Folder) {
#ifdef _WIN32
  return {Folder, "NUL"};
#else
  const std::filesystem::path pipe = Folder / "Pipe";
  if (mkfifo(pipe.c_str(), 0600) != 0) ADD_FAILURE() << "no pipe " << pipe;
  return {Folder, pipe, "/dev/zero"};
#endif
}

// Sets an environment variable of the process, or removes it when Value is empty.
inline void SetEnvironment(const char* Name, const std::optional<std::string>& Value) {
#ifdef _WIN32
  _putenv_s(Name, Value ? Value->c_str() : "");
#else
  if (Value)
    setenv(Name, Value->c_str(), 1);
  else
    unsetenv(Name);
#endif
}

// Starts a command of the system's shell, its standard output readable from the pipe given.
#ifdef _WIN32
inline FILE* StartCommand(const std::string& Command) {
  // cmd.exe takes the first and the last quote of its line away when there are more than two.
  return _popen(("\"" + Command + "\"").c_str(), "r");
}
inline int EndCommand(FILE* Pipe) {
  return _pclose(Pipe);
}
#else
inline FILE* StartCommand(const std::string& Command) {
  return popen(Command.c_str(), "r");
}
inline int EndCommand(FILE* Pipe) {
  return pclose(Pipe);
}
#endif

// What a started command writes to its standard output, once it has ended.
// Status, when given, takes the command's ending: 0 when it succeeded.
inline std::string CommandOutput(FILE* Pipe, int* Status = nullptr) {
  std::string output;
  char block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, Pipe)) > 0;) output.append(block, got);
  const int status = EndCommand(Pipe);
  if (Status) *Status = status;
  return output;
}

// What a command of the system's shell writes to its standard output.
inline std::string CommandOutput(const std::string& Command) {
  FILE* pipe = StartCommand(Command);
  return pipe ? CommandOutput(pipe) : std::string();
}

// While it lives, a file can grow to Bytes at most: writing beyond fails like a full disk,
// also for root. Windows has no such limit: Available() says whether this one works.
class TFileSizeLimit {
 public:
#ifdef _WIN32
  static constexpr bool Available() {
    return false;
  }
  explicit TFileSizeLimit(unsigned long) {}
#else
  static constexpr bool Available() {
    return true;
  }
  explicit TFileSizeLimit(rlim_t Bytes) : handler_(signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, handler_);
  }

 private:
  rlimit saved_{};
  void (*handler_)(int);
#endif
 public:
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
};

// Whether LiveBitmapCount sees a new bitmap: the stand-in counts its own, Windows every GDI
// object of the process, and Wine none.
inline bool BitmapsAreCounted() {
  const size_t before = LiveBitmapCount();
  const HBITMAP probe = CreateBitmapFromImage({1, 1, 24, {0}});
  const bool counted = LiveBitmapCount() > before;
  DeleteObject(probe);
  return counted;
}
