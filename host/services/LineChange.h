// What one edit of a buffer did to its lines, for what the IDE keeps by line number
// (breakpoints, message places): each follows its line's text.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace idehost {

struct TLineChange {
  int32_t Line = 1;         // where the edit starts
  int32_t Removed = 0;      // line breaks the edit removed, joining Line with the lines after it
  int32_t Inserted = 0;     // line breaks it inserted into Line
  bool AtLineStart = false;  // it starts before Line's first character
  bool LastLineKept = false;  // (a removal) text of the last line it reached remains, joined to Line
  bool Removal = false;       // else an insertion
  int32_t Column = 1;         // where in Line it starts
  int32_t EndColumn = 1;      // where it ends in its last line: as it was (a removal), as it is (an insertion)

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

  // Where a place (a line and a column) is after the edit: one after the edit on the edit's
  // lines moves with the text after it, one in removed text goes where the removal was.
  std::pair<int32_t, int32_t> PlaceAfter(int32_t OldLine, int32_t OldColumn) const {
    if (Removal) {
      const bool before = OldLine < Line || (OldLine == Line && OldColumn < Column);
      if (before || OldLine > Line + Removed) return {LineAfter(OldLine).value_or(Line), OldColumn};
      if (OldLine == Line + Removed && OldColumn >= EndColumn) return {Line, Column + OldColumn - EndColumn};
      return {Line, Column};
    }
    if (OldLine == Line && OldColumn >= Column) return {Line + Inserted, EndColumn + OldColumn - Column};
    return {LineAfter(OldLine).value_or(OldLine), OldColumn};
  }
};

}  // namespace idehost
