// Reads idehost scripts: one command a line, '#' starts a comment. An argument with blanks is
// written in double quotes with the script's escapes (host/script/Quoting.h).
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/script/Quoting.h"

namespace idehost {

struct TScriptLine {
  int Number = 0;         // 1-based line number in its source
  std::string Text;       // the line without its comment and surrounding blanks
  std::string Command;    // the first word
  std::string Arguments;  // the rest after the blanks that follow the command, as written
  std::string Fault;      // why a quoted argument cannot be read; empty when every one can
  // The arguments split at blanks, each as ArgumentText reads it.
  std::vector<std::string> Words() const;
};

// Gives the next line that holds a command, or nothing at the end of the input.
class TScriptReader {
 public:
  explicit TScriptReader(std::istream& Input) : input_(Input) {}
  std::optional<TScriptLine> Next();

 private:
  std::istream& input_;
  int number_ = 0;
};

// Parses one line's text; empty Command for a blank or comment line.
TScriptLine ParseScriptLine(const std::string& Raw, int Number);

// The start and end of each word of Text, as written; a quoted word is one word.
std::vector<std::pair<size_t, size_t>> WordSpans(std::string_view Text);

// An argument as written: the text of one whole quoted argument, anything else as it is.
std::string ArgumentText(std::string_view Written);

// The first word of Text and the rest after the blanks that follow it, as written, for an
// argument that may hold blanks after leading words; a quoted word is one word.
std::pair<std::string, std::string> SplitFirstWord(const std::string& Text);
// The text before the blanks that precede its last word, and that word, as written; all of
// Text and nothing when it is one word.
std::pair<std::string, std::string> SplitLastWord(const std::string& Text);

}  // namespace idehost
