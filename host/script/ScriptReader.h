// Reads idehost scripts: one command a line, '#' starts a comment.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace idehost {

struct TScriptLine {
  int Number = 0;                          // 1-based line number in its source
  std::string Text;                        // the line without its comment and surrounding blanks
  std::string Command;                     // the first word
  std::string Arguments;                   // the rest after the blanks that follow the command
  std::vector<std::string> Words() const;  // the arguments split at blanks
};

// Gives the next line that holds a command, or nothing at the end of the input.
class TScriptReader {
 public:
  explicit TScriptReader(std::istream& input) : input_(input) {}
  std::optional<TScriptLine> Next();

 private:
  std::istream& input_;
  int number_ = 0;
};

// Parses one line's text; empty Command for a blank or comment line.
TScriptLine ParseScriptLine(const std::string& raw, int number);

// The first word of Text and the rest after the blanks that follow it, for an argument that
// may hold blanks after leading words.
std::pair<std::string, std::string> SplitFirstWord(const std::string& Text);
// The text before the blanks that precede its last word, and that word; all of Text and
// nothing when it is one word.
std::pair<std::string, std::string> SplitLastWord(const std::string& Text);

// Expands \n, \t and \\; any other backslash sequence is an error (nullopt).
std::optional<std::string> UnescapeText(const std::string& text);

}  // namespace idehost
