// What the tests do differently on Windows itself, in one place: folders that are no files,
// the environment, other programs' output, a limit on file sizes that makes writes fail as on
// a full disk, and whether bitmaps are counted.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platformhost/LiveObjects.h"
#include "platform/win32/Gdi.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A program run with pipes to its standard input and output, for a test that talks to it
// line by line and may kill it as an unexpected end would (SIGKILL; TerminateProcess).
class TChildProcess {
 public:
  // Arguments[0] is the program.
  explicit TChildProcess(const std::vector<std::string>& Arguments) {
#ifdef _WIN32
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    if (!CreatePipe(&childInput, &input_, &inherited, 0) || !CreatePipe(&output_, &childOutput, &inherited, 0))
      throw std::runtime_error("no pipes for a child process");
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    std::string commandLine;
    for (const std::string& argument : Arguments) commandLine += "\"" + argument + "\" ";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = childOutput;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!started) throw std::runtime_error("cannot start " + Arguments[0]);
    CloseHandle(process.hThread);
    process_ = process.hProcess;
#else
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("no pipes for a child process");
    std::vector<char*> argv;
    for (const std::string& argument : Arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      dup2(fromChild[1], 2);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    if (pid_ < 0) throw std::runtime_error("cannot start " + Arguments[0]);
#endif
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  ~TChildProcess() {
    if (!ended_) {
      Kill();
      Wait();
    }
    CloseInput();
#ifdef _WIN32
    CloseHandle(output_);
    CloseHandle(process_);
#else
    close(output_);
#endif
  }

  void Write(const std::string& Text) {
#ifdef _WIN32
    DWORD written = 0;
    WriteFile(input_, Text.data(), static_cast<DWORD>(Text.size()), &written, nullptr);
#else
    for (size_t done = 0; done < Text.size();) {
      const ssize_t count = write(input_, Text.data() + done, Text.size() - done);
      if (count <= 0) return;
      done += static_cast<size_t>(count);
    }
#endif
  }
  void CloseInput() {
#ifdef _WIN32
    if (input_) CloseHandle(input_);
    input_ = nullptr;
#else
    if (input_ >= 0) close(input_);
    input_ = -1;
#endif
  }
  // Reads until what the program wrote holds Text; false when its output ends first.
  bool ReadUntil(const std::string& Text) {
    while (output.find(Text) == std::string::npos) {
      char block[4096];
#ifdef _WIN32
      DWORD count = 0;
      if (!ReadFile(output_, block, sizeof block, &count, nullptr) || count == 0) return false;
      // Windows ends lines with CR LF; they are read as LF, as on POSIX.
      count = static_cast<DWORD>(std::remove(block, block + count, '\r') - block);
#else
      const ssize_t count = read(output_, block, sizeof block);
      if (count <= 0) return false;
#endif
      output.append(block, static_cast<size_t>(count));
    }
    return true;
  }
  void Kill() {
#ifdef _WIN32
    TerminateProcess(process_, 137);
#else
    kill(pid_, SIGKILL);
#endif
  }
  // The exit status once the program has ended: its code, or 128 and the signal that ended it.
  int Wait() {
    ended_ = true;
#ifdef _WIN32
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
#else
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
#endif
  }

  std::string output;  // what it wrote so far, standard error included, lines ending in LF

 private:
#ifdef _WIN32
  HANDLE input_ = nullptr, output_ = nullptr, process_ = nullptr;
#else
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
#endif
  bool ended_ = false;
};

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
