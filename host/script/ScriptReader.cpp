#include "host/script/ScriptReader.h"

#include <sstream>

#include "host/files/TextScan.h"

namespace idehost {

namespace {

// The blanks that part a line's words, as Words() parts them: the command, the arguments and
// a comment's start all go by the same ones.
constexpr std::string_view Blanks = " \t\n\v\f\r";

bool IsBlank(char c) {
  return Blanks.find(c) != std::string_view::npos;
}

}  // namespace

std::vector<std::string> TScriptLine::Words() const {
  std::vector<std::string> words;
  std::istringstream stream(Arguments);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

TScriptLine ParseScriptLine(const std::string& raw, int number) {
  TScriptLine line;
  line.Number = number;
  // A '#' starts a comment only at the start of the line or after a blank, so that texts
  // typed into the editor may hold one.
  std::string text = raw;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#' && (i == 0 || IsBlank(text[i - 1]))) {
      text.resize(i);
      break;
    }
  }
  line.Text = Trim(text, Blanks);
  const size_t blank = line.Text.find_first_of(Blanks);
  line.Command = line.Text.substr(0, blank);
  // One blank separates the command; further blanks belong to the arguments (typed text).
  if (blank != std::string::npos) line.Arguments = line.Text.substr(blank + 1);
  return line;
}

std::optional<TScriptLine> TScriptReader::Next() {
  for (std::string raw; std::getline(input_, raw);) {
    if (number_ == 0 && raw.starts_with(Utf8ByteOrderMark)) raw.erase(0, Utf8ByteOrderMark.size());
    TScriptLine line = ParseScriptLine(raw, ++number_);
    if (!line.Command.empty()) return line;
  }
  return std::nullopt;
}

std::pair<std::string, std::string> SplitFirstWord(const std::string& Text) {
  const size_t start = Text.find_first_not_of(Blanks);
  if (start == std::string::npos) return {};
  const size_t end = Text.find_first_of(Blanks, start);
  const size_t rest = Text.find_first_not_of(Blanks, end);
  return {Text.substr(start, end - start), rest == std::string::npos ? std::string() : Text.substr(rest)};
}

std::pair<std::string, std::string> SplitLastWord(const std::string& Text) {
  const size_t end = Text.find_last_not_of(Blanks);
  if (end == std::string::npos) return {};
  const size_t blank = Text.find_last_of(Blanks, end);
  if (blank == std::string::npos) return {Text.substr(0, end + 1), {}};
  const size_t before = Text.find_last_not_of(Blanks, blank);
  return {before == std::string::npos ? std::string() : Text.substr(0, before + 1),
          Text.substr(blank + 1, end - blank)};
}

std::optional<std::string> UnescapeText(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      result += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'n':
        result += '\n';
        break;
      case 't':
        result += '\t';
        break;
      case '\\':
        result += '\\';
        break;
      default:
        return std::nullopt;
    }
  }
  return result;
}

}  // namespace idehost
