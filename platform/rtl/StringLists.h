// Text cut into lines as the string list does when its whole text is assigned: CR LF, a
// lone CR and a lone LF each end a line; a break at the very end adds no empty line.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/rtl/System.h"

std::vector<String> SplitLines(std::u16string_view Text);
// Line LineNumber (from 1) as SplitLines would give it, found without cutting the others;
// none when the text has fewer lines. The view points into Text.
std::optional<std::u16string_view> FindLine(std::u16string_view Text, int32_t LineNumber);

// Finds line LineNumber (from 1) of a text that arrives in pieces, as FindLine finds it in
// the whole text, keeping only that line. Pieces before the line are passed over by
// counting their breaks, sixteen bytes at a time.
class TLineFinder {
 public:
  explicit TLineFinder(int32_t LineNumber);

  // Takes the next piece of the text.
  void Feed(std::u16string_view Piece);
  // Passes over a piece of 8-bit text whose every byte is one character, ASCII bytes
  // standing for themselves, when the line cannot start in it; false, with nothing taken,
  // when it might.
  bool Skip(std::string_view Piece);
  // True once the line has ended: nothing that follows can change it.
  bool Complete() const { return complete_; }
  // The line as far as the text has come; none while the text has not reached it.
  std::optional<std::u16string_view> Line() const;

 private:
  template <class Unit>
  bool SkipPiece(std::basic_string_view<Unit> Piece);

  int32_t wanted_;
  int32_t current_ = 1;
  bool afterCR_ = false;  // the last unit taken was a CR, so an LF next is its pair
  bool reached_ = false;
  bool complete_ = false;
  String line_;
};
