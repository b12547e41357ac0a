// What a person did in the page, kept as the script that does it again and the transcript
// that script prints: each action is a script line run through the command runner.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace idehost {

class TScriptRunner;

class TSessionRecord {
 public:
  TSessionRecord() : out_(&sink_) {}
  TSessionRecord(const TSessionRecord&) = delete;
  TSessionRecord& operator=(const TSessionRecord&) = delete;

  // Where the IDE and the runner print: everything written lands in Transcript().
  std::ostream& Out() { return out_; }
  const std::string& Transcript() const { return sink_.Text; }
  const std::vector<std::string>& Lines() const { return lines_; }
  std::string ScriptText() const;  // the lines, each with its line break
  // What the line run last printed, from its echo on (after any answer recorded before it).
  std::string_view LastEntry() const { return std::string_view(sink_.Text).substr(current_.TranscriptStart); }

  // Runs Line and records it. A wait right after a wait is merged into it, in the script and
  // in the transcript, since one wait of their sum prints what both did, unless the sum is
  // longer than a wait line accepts.
  void Run(TScriptRunner& Runner, const std::string& Line, const std::string& SourceName);
  // Records how a dialog raised by the line being run closed, as the answer line that a
  // replay needs before that line.
  void RecordAnswer(const std::string& AnswerLine);

 private:
  struct TStringSink : std::streambuf {
    std::string Text;
    int_type overflow(int_type Char) override;
    std::streamsize xsputn(const char* Chars, std::streamsize Count) override;
  };
  // Where the entry of the line being run (or last run) starts in the transcript.
  struct TEntry {
    size_t Line = 0;
    size_t TranscriptStart = 0;
  };

  TStringSink sink_;
  std::ostream out_;
  std::vector<std::string> lines_;
  TEntry current_;
  bool lastWasWait_ = false;
  long long lastWaitMs_ = 0;
};

}  // namespace idehost
