#include "platform/rtl/StringLists.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsLineBreak(char16_t c) {
  return c == u'\r' || c == u'\n';
}

// The line starting at Start, and where the next one starts (past its break).
struct TLineSpan {
  size_t Length;
  size_t Next;
};

TLineSpan LineAt(std::u16string_view text, size_t start) {
  size_t end = start;
  while (end < text.size() && !IsLineBreak(text[end])) ++end;
  size_t next = end;
  if (next < text.size() && text[next++] == u'\r' && next < text.size() && text[next] == u'\n') ++next;
  return {end - start, next};
}

#if defined(__SSE2__)
__m128i Equal(__m128i units, char c) {
  return _mm_cmpeq_epi8(units, _mm_set1_epi8(c));
}
__m128i Equal(__m128i units, char16_t c) {
  return _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(c)));
}
#endif

// The breaks in Piece taken by itself: each LF, and each CR that no LF follows within it.
template <class Unit>
size_t CountBreaks(std::basic_string_view<Unit> piece) {
  size_t breaks = 0;
  size_t done = 0;
#if defined(__SSE2__)
  constexpr size_t PerVector = 16 / sizeof(Unit);
  // Each byte of a matching unit is all ones; subtracting adds one to a byte counter, which
  // is summed before it can overflow. No popcount: the x86-64 baseline lacks the instruction.
  const __m128i zero = _mm_setzero_si128();
  size_t byteHits = 0;
  // Each vector is compared with itself shifted by one unit, so the last one needs a unit
  // beyond it.
  while (done + PerVector < piece.size()) {
    __m128i counters = zero;
    for (int round = 0; round < 255 && done + PerVector < piece.size(); ++round, done += PerVector) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.data() + done));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.data() + done + 1));
      const __m128i lineFeed = Equal(units, Unit('\n'));
      const __m128i loneReturn = _mm_andnot_si128(Equal(next, Unit('\n')), Equal(units, Unit('\r')));
      counters = _mm_sub_epi8(counters, _mm_or_si128(lineFeed, loneReturn));
    }
    const __m128i sums = _mm_sad_epu8(counters, zero);
    byteHits +=
        static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
  breaks = byteHits / sizeof(Unit);
#endif
  for (; done < piece.size(); ++done)
    if (piece[done] == Unit('\n') ||
        (piece[done] == Unit('\r') && !(done + 1 < piece.size() && piece[done + 1] == Unit('\n'))))
      ++breaks;
  return breaks;
}

}  // namespace

std::vector<String> SplitLines(std::u16string_view Text) {
  std::vector<String> lines;
  for (size_t start = 0; start < Text.size();) {
    const TLineSpan span = LineAt(Text, start);
    lines.emplace_back(Text.substr(start, span.Length));
    start = span.Next;
  }
  return lines;
}

std::optional<std::u16string_view> FindLine(std::u16string_view Text, int32_t LineNumber) {
  if (LineNumber < 1) return std::nullopt;
  size_t start = 0;
  for (int32_t number = 1; start < Text.size(); ++number) {
    const TLineSpan span = LineAt(Text, start);
    if (number == LineNumber) return Text.substr(start, span.Length);
    start = span.Next;
  }
  return std::nullopt;
}

// A line number below 1 names no line, so there is nothing to wait for.
TLineFinder::TLineFinder(int32_t LineNumber) : wanted_(LineNumber), complete_(LineNumber < 1) {}

template <class Unit>
bool TLineFinder::SkipPiece(std::basic_string_view<Unit> Piece) {
  if (Piece.empty()) return true;
  if (complete_ || current_ >= wanted_) return false;
  // An LF that pairs with the CR ending the last piece was counted with that CR.
  const size_t breaks = CountBreaks(Piece) - (afterCR_ && Piece.front() == Unit('\n') ? 1 : 0);
  if (breaks >= static_cast<size_t>(wanted_ - current_)) return false;
  current_ += static_cast<int32_t>(breaks);
  afterCR_ = Piece.back() == Unit('\r');
  return true;
}

bool TLineFinder::Skip(std::string_view Piece) {
  return SkipPiece(Piece);
}

void TLineFinder::Feed(std::u16string_view Piece) {
  if (complete_ || SkipPiece(Piece)) return;
  for (size_t at = 0; at < Piece.size() && !complete_;) {
    const char16_t unit = Piece[at];
    if (afterCR_ && unit == u'\n') {
      afterCR_ = false;
      ++at;
      continue;
    }
    afterCR_ = false;
    if (current_ == wanted_) {
      reached_ = true;
      size_t end = at;
      while (end < Piece.size() && !IsLineBreak(Piece[end])) ++end;
      line_.append(Piece.substr(at, end - at));
      complete_ = end < Piece.size();
      at = end;
      continue;
    }
    if (IsLineBreak(unit)) {
      ++current_;
      afterCR_ = unit == u'\r';
    }
    ++at;
  }
}

std::optional<std::u16string_view> TLineFinder::Line() const {
  if (!reached_) return std::nullopt;
  return std::u16string_view(line_);
}
