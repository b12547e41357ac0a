#include "host/serve/SessionRecord.h"

#include <charconv>
#include <cstdint>

#include "host/script/ScriptRunner.h"

namespace idehost {

namespace {

constexpr long long LongestWaitMs = UINT32_MAX;  // what a wait line accepts

// The milliseconds of a "wait MS" line, or -1 for any other line.
long long WaitMilliseconds(const TScriptLine& Line) {
  // The whole argument must be a number of zero or more: "wait 50" gives 50, "wait 50x" and "wait
  // -5" give -1.
  if (Line.Command != "wait") return -1;
  long long ms = -1;
  const char* end = Line.Arguments.data() + Line.Arguments.size();
  auto [ptr, error] = std::from_chars(Line.Arguments.data(), end, ms);
  return error == std::errc() && ptr == end && ms >= 0 ? ms : -1;
}

std::string Echo(const std::string& Line) {
  return "> " + Line + '\n';
}

}  // namespace

TSessionRecord::TStringSink::int_type TSessionRecord::TStringSink::overflow(int_type Char) {
  if (!traits_type::eq_int_type(Char, traits_type::eof())) Text += traits_type::to_char_type(Char);
  return traits_type::not_eof(Char);
}

std::streamsize TSessionRecord::TStringSink::xsputn(const char* Chars, std::streamsize Count) {
  Text.append(Chars, static_cast<size_t>(Count));
  return Count;
}

std::string TSessionRecord::ScriptText() const {
  std::string text;
  for (const std::string& line : lines_) text += line + '\n';
  return text;
}

void TSessionRecord::Run(TScriptRunner& Runner, const std::string& Line, const std::string& SourceName) {
  TScriptLine parsed = ParseScriptLine(Line, static_cast<int>(lines_.size()) + 1);
  const long long waitMs = WaitMilliseconds(parsed);
  std::string& transcript = sink_.Text;
  if (waitMs >= 0 && lastWasWait_ && lastWaitMs_ + waitMs <= LongestWaitMs) {
    // Runs as its own line, then takes the place of the wait before it.
    parsed.Number = static_cast<int>(current_.Line) + 1;
    // An answer recorded while it runs goes before the entry, moving the entry and its echo.
    const size_t echoInEntry = transcript.size() - current_.TranscriptStart;
    Runner.Execute(parsed, SourceName);
    transcript.erase(current_.TranscriptStart + echoInEntry, Echo(parsed.Text).size());
    const std::string merged = "wait " + std::to_string(lastWaitMs_ + waitMs);
    transcript.replace(current_.TranscriptStart, Echo(lines_[current_.Line]).size(), Echo(merged));
    lines_[current_.Line] = merged;
    lastWaitMs_ += waitMs;
    return;
  }
  current_ = {lines_.size(), transcript.size()};
  lines_.push_back(parsed.Text);
  Runner.Execute(parsed, SourceName);
  lastWasWait_ = waitMs >= 0;
  lastWaitMs_ = waitMs;
}

void TSessionRecord::RecordAnswer(const std::string& AnswerLine) {
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(current_.Line), AnswerLine);
  sink_.Text.insert(current_.TranscriptStart, Echo(AnswerLine));
  ++current_.Line;
  current_.TranscriptStart += Echo(AnswerLine).size();
}

}  // namespace idehost
