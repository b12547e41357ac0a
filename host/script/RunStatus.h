// How a run of idehost ends, as its exit status tells it.
#pragma once

namespace idehost {

// The run went as its script said.
inline constexpr int ExitSuccess = 0;
// Something failed along the way, and the transcript or standard error says what.
inline constexpr int ExitFailure = 1;
// The run could not start: its command line or its script cannot be used.
inline constexpr int ExitCannotStart = 2;

// What went wrong in a run, kept until it ends.
class TRunStatus {
 public:
  // A line not understood, a plug-in, project, file or hive that could not be used, a
  // leftover, a transcript not written: the run goes on, and fails in the end.
  void Fail() { failed_ = true; }
  void CannotStart() { cannotStart_ = true; }
  bool Failed() const { return failed_ || cannotStart_; }
  int ExitStatus() const { return cannotStart_ ? ExitCannotStart : failed_ ? ExitFailure : ExitSuccess; }

 private:
  bool failed_ = false;
  bool cannotStart_ = false;
};

}  // namespace idehost
