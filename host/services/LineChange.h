// What one edit of a buffer did to its lines, for what the IDE keeps by line number
// (breakpoints, message places): each follows its line's text.
#pragma once

#include <cstdint>
#include <optional>

namespace idehost {

struct TLineChange {
  int32_t Line = 1;         // where the edit starts
  int32_t Removed = 0;      // line breaks the edit removed, joining Line with the lines after it
  int32_t Inserted = 0;     // line breaks it inserted into Line
  bool AtLineStart = false;  // it starts before Line's first character
  bool LastLineKept = false;  // (a removal) text of the last line it reached remains, joined to Line

  // Where a line's text is after the edit, or nothing when all of it was removed. A line
  // split at its start goes down with its text; a line joined to the one above goes up.
  std::optional<int32_t> LineAfter(int32_t Old) const {
    if (Old < Line) return Old;
    if (Removed > 0) {
      if (Old > Line + Removed) return Old - Removed;
      if (Old == Line) return AtLineStart ? std::nullopt : std::optional<int32_t>(Line);
      if (Old == Line + Removed && LastLineKept) return Line;
      return std::nullopt;
    }
    if (Old > Line || AtLineStart) return Old + Inserted;
    return Old;
  }
};

}  // namespace idehost
