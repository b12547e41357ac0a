/*
 * Finds the clause a keyword starts and collects those of its entries that give a path.
 * TPascalScanner hands out one token at a time and skips comments, so a keyword inside a comment
 * or a quoted text starts nothing. ClauseUnits asks for a brace comment only right after a path,
 * where it names the form. Input that does not fit ends the list without an error.
 */
#include "host/files/PascalSource.h"

#include <algorithm>

#include "host/files/TextScan.h"

namespace idehost {

namespace {

// Enough of Pascal's lexical rules to read a uses clause: words, quoted texts, symbols, and
// the brace comments that carry a unit's form name.
class TPascalScanner {
 public:
  enum class TKind { End, Word, Quoted, BraceComment, Symbol };
  struct TToken {
    TKind Kind = TKind::End;
    std::string Text;
  };

  explicit TPascalScanner(std::string_view text) : text_(text) {}

  // Brace comments other than compiler directives are given only when asked for.
  TToken Next(bool wantBraceComment = false) {
    while (true) {
      while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
      const std::string_view rest = text_.substr(pos_);
      if (rest.empty()) return {};
      if (rest.starts_with("//")) {
        // Without a line end find gives npos, the largest size_t, which min turns into the end of
        // the text.
        pos_ = std::min(text_.size(), text_.find('\n', pos_));
      } else if (rest.starts_with("(*")) {
        // Searching past the opening pair keeps the star of (*) from also closing the comment.
        const size_t close = text_.find("*)", pos_ + 2);
        pos_ = close == std::string_view::npos ? text_.size() : close + 2;
      } else if (rest[0] == '{') {
        // Relative to rest; for an unclosed comment it is rest's size, and the next line then
        // stops at the end of the text.
        const size_t close = std::min(rest.size(), rest.find('}'));
        pos_ += std::min(rest.size(), close + 1);
        if (wantBraceComment && !rest.starts_with("{$"))
          return {TKind::BraceComment, std::string(rest.substr(1, close - 1))};
      } else if (rest[0] == '\'') {
        return Quoted();
      } else if (IsAsciiAlnum(rest[0]) || rest[0] == '_' || static_cast<unsigned char>(rest[0]) >= 0x80) {
        // Dots belong to the word, so a unit name like System.Classes is one token; bytes from
        // 0x80 up keep UTF-8 letters whole.
        size_t end = 0;
        while (end < rest.size() && (IsAsciiAlnum(rest[end]) || rest[end] == '_' || rest[end] == '.' ||
                                     static_cast<unsigned char>(rest[end]) >= 0x80))
          ++end;
        pos_ += end;
        return {TKind::Word, std::string(rest.substr(0, end))};
      } else {
        ++pos_;
        return {TKind::Symbol, std::string(1, rest[0])};
      }
    }
  }

 private:
  // A doubled quote stands for one quote character.
  TToken Quoted() {
    std::string text;
    // Starts by stepping over the opening quote, where Next left pos_. An unclosed text runs to
    // the end of the source.
    for (++pos_; pos_ < text_.size(); ++pos_) {
      if (text_[pos_] == '\'') {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
          text += '\'';
          ++pos_;
          continue;
        }
        ++pos_;
        break;
      }
      text += text_[pos_];
    }
    return {TKind::Quoted, text};
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<TClauseUnit> ClauseUnits(std::string_view Source, std::string_view Keyword) {
  using TKind = TPascalScanner::TKind;
  TPascalScanner scanner(Source);
  TPascalScanner::TToken token;
  // If the keyword is missing, the scanner keeps giving End and the list stays empty.
  do token = scanner.Next();
  while (token.Kind != TKind::End && !(token.Kind == TKind::Word && SameAscii(token.Text, Keyword)));

  std::vector<TClauseUnit> units;
  // Each round starts at a unit's name. In "uses A, B in 'B.pas' {F};" A has no path and is passed
  // over, B gives B.pas with form F, and the semicolon ends the loop.
  for (token = scanner.Next(); token.Kind == TKind::Word; token = scanner.Next()) {
    token = scanner.Next();
    if (token.Kind == TKind::Word && SameAscii(token.Text, "in")) {
      token = scanner.Next();
      if (token.Kind != TKind::Quoted) break;
      TClauseUnit unit{token.Text, {}};
      // When no comment follows, this is already the comma or the clause's end, so only a comment
      // calls for another token.
      token = scanner.Next(true);
      if (token.Kind == TKind::BraceComment) {
        // A data module's comment reads {Name: TDataModule}.
        unit.Form = Trim(std::string_view(token.Text).substr(0, token.Text.find(':')), WhiteSpace);
        token = scanner.Next();
      }
      units.push_back(std::move(unit));
    }
    if (token.Kind != TKind::Symbol || token.Text != ",") break;
  }
  return units;
}

}  // namespace idehost
