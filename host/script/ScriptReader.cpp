#include "host/script/ScriptReader.h"

#include "host/files/TextScan.h"

namespace idehost {

namespace {

// The blanks that part a line's words: the command, the arguments and a comment's start all
// go by the same ones.
constexpr std::string_view Blanks = " \t\n\v\f\r";
constexpr size_t None = std::string_view::npos;

// One past the word that starts at Text[Start]: a word that opens with a quote holds the
// blanks up to its closing quote (or the rest of the text when none closes it).
size_t WordEnd(std::string_view Text, size_t Start) {
  size_t end = Start;
  if (Text[Start] == '"') {
    end = ClosingQuoteEnd(Text, Start);
    if (end == None) return Text.size();
  }
  end = Text.find_first_of(Blanks, end);
  return end == None ? Text.size() : end;
}

// A '#' that starts a word, outside quotes, starts a comment, so that texts typed into the
// editor may hold one within a word.
std::string_view WithoutComment(std::string_view Raw) {
  for (size_t at = Raw.find_first_not_of(Blanks); at != None;
       at = Raw.find_first_not_of(Blanks, WordEnd(Raw, at)))
    if (Raw[at] == '#') return Raw.substr(0, at);
  return Raw;
}

std::string QuotedWordFault(std::string_view Word) {
  const size_t end = ClosingQuoteEnd(Word, 0);
  if (end == None) return "a quoted argument has no closing quote";
  if (end != Word.size()) return "a quoted argument ends at its closing quote: put a blank after it";
  if (!UnquoteArgument(Word))
    return "a quoted argument may only hold the escapes \\\\, \\\", \\n, \\r, \\t and \\xHH";
  return {};
}

std::string ArgumentsFault(std::string_view Arguments) {
  for (const auto& [start, end] : WordSpans(Arguments))
    if (Arguments[start] == '"')
      if (std::string fault = QuotedWordFault(Arguments.substr(start, end - start)); !fault.empty())
        return fault;
  return {};
}

}  // namespace

std::vector<std::pair<size_t, size_t>> WordSpans(std::string_view Text) {
  std::vector<std::pair<size_t, size_t>> spans;
  for (size_t at = Text.find_first_not_of(Blanks); at != None;
       at = Text.find_first_not_of(Blanks, spans.back().second))
    spans.emplace_back(at, WordEnd(Text, at));
  return spans;
}

std::string ArgumentText(std::string_view Written) {
  if (std::optional<std::string> text = UnquoteArgument(Written)) return *text;
  return std::string(Written);
}

std::vector<std::string> TScriptLine::Words() const {
  std::vector<std::string> words;
  for (const auto& [start, end] : WordSpans(Arguments))
    words.push_back(ArgumentText(std::string_view(Arguments).substr(start, end - start)));
  return words;
}

TScriptLine ParseScriptLine(const std::string& Raw, int Number) {
  TScriptLine line;
  line.Number = Number;
  line.Text = Trim(WithoutComment(Raw), Blanks);
  if (line.Text.empty()) return line;
  const size_t end = WordEnd(line.Text, 0);
  line.Command = line.Text.substr(0, end);
  // The blanks after the command part it from its arguments, as they part any two words: a
  // text that starts with blanks is quoted.
  line.Arguments = TrimLeft(std::string_view(line.Text).substr(end), Blanks);
  line.Fault = ArgumentsFault(line.Arguments);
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
  const auto spans = WordSpans(Text);
  if (spans.empty()) return {};
  const auto [start, end] = spans.front();
  return {Text.substr(start, end - start), spans.size() == 1 ? std::string() : Text.substr(spans[1].first)};
}

std::pair<std::string, std::string> SplitLastWord(const std::string& Text) {
  const auto spans = WordSpans(Text);
  if (spans.empty()) return {};
  const auto [start, end] = spans.back();
  if (start == 0) return {Text.substr(0, end), {}};
  const size_t before = spans.size() == 1 ? 0 : spans[spans.size() - 2].second;
  return {Text.substr(0, before), Text.substr(start, end - start)};
}

}  // namespace idehost
