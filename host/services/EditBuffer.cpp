#include "host/services/EditBuffer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "host/files/Utf8Path.h"
#include "platformhost/WholeFiles.h"
#include "platform/rtl/CodePages.h"

namespace idehost {

// A text ending with a break has an empty last line, the one the cursor goes to after it,
// and an empty text has one empty line.
const std::vector<TEditBuffer::TLineRange>& TEditBuffer::Lines() const {
  if (linesKnown_) return lines_;
  lines_.clear();
  size_t start = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] != '\r' && text_[i] != '\n') continue;
    lines_.push_back({start, i});
    // CR LF is one break, a lone CR or LF is one too: "a\r\nb" gives the ranges {0, 1} and {3, 4}.
    if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines_.push_back({start, text_.size()});
  linesKnown_ = true;
  return lines_;
}

void TEditBuffer::TextChanged(size_t Offset, size_t Removed, size_t Inserted) {
  if (!linesKnown_) return TextChanged();
  ++textVersion_;
  // From the line before the change, whose break may now pair with what came (a CR, then an
  // LF), up to the first line the change left whole, which keeps its start moved by the change.
  const auto lineOf = [&](size_t At) {
    return static_cast<size_t>(std::upper_bound(lines_.begin(), lines_.end(), At,
                                                [](size_t at, const TLineRange& line) { return at < line.Start; }) -
                               lines_.begin()) - 1;
  };
  const size_t first = lineOf(Offset) - (lineOf(Offset) > 0 ? 1 : 0);
  const size_t kept = lineOf(Offset + Removed) + 1;
  const auto moved = [&](size_t At) { return At - Removed + Inserted; };
  const size_t end = kept < lines_.size() ? moved(lines_[kept].Start) : text_.size();
  std::vector<TLineRange> cut;
  size_t start = lines_[first].Start;
  for (size_t i = start; i < end; ++i) {
    if (text_[i] != '\r' && text_[i] != '\n') continue;
    cut.push_back({start, i});
    if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (kept == lines_.size()) cut.push_back({start, text_.size()});
  for (size_t i = kept; i < lines_.size(); ++i) lines_[i] = {moved(lines_[i].Start), moved(lines_[i].End)};
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.begin() + static_cast<std::ptrdiff_t>(kept));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), cut.begin(), cut.end());
}

// The result points into text_, so it must not be kept across a change of the text.
std::string_view TEditBuffer::LineBytes(int32_t Line) const {
  const std::vector<TLineRange>& lines = Lines();
  if (Line < 1 || static_cast<size_t>(Line) > lines.size()) return {};
  const TLineRange& range = lines[static_cast<size_t>(Line) - 1];
  return std::string_view(text_).substr(range.Start, range.End - range.Start);
}

std::string_view TEditBuffer::LineBreak() const {
  const std::vector<TLineRange>& lines = Lines();
  if (lines.size() < 2) return "\r\n";
  return std::string_view(text_).substr(lines[0].End, lines[1].Start - lines[0].End);
}

int32_t TEditView::CharPosToPos(TOTACharPos CharPos) {
  return buffer_ ? buffer_->CharPosToPos(CharPos) : 0;
}

TEditBuffer::TEditBuffer(String FileName, std::string Text)
    : fileName_(std::move(FileName)), text_(std::move(Text)) {
  AddView();
}

TEditBuffer::~TEditBuffer() {
  // A view may be held elsewhere for longer; with the pointer cleared, its CharPosToPos gives 0.
  for (const ComPtr<TEditView>& view : views_) view->buffer_ = nullptr;
}

ComPtr<IOTAEditReader> TEditBuffer::CreateReader() {
  return ComPtr<IOTAEditReader>(new TEditReader(ComPtr<TEditBuffer>(this)));
}

ComPtr<IOTAEditView> TEditBuffer::GetEditView(int32_t Index) {
  return View(Index);
}

ComPtr<TEditBuffer> TEditBuffer::FromFile(const String& FileName, const TReadLimits& Limits) {
  const String cannotOpen = u"Cannot open file \"" + FileName + u"\"";
  std::string text;
  try {
    if (!ReadWholeFile(Utf8Path(StringToUtf8(FileName)), text, Limits)) throw EFOpenError(cannotOpen);
  } catch (const EFileSystemError& error) {
    throw EFOpenError(cannotOpen + u". " + error.Message());
  }
  const TSourceConversion conversion = ConvertSourceText(text, GetACP());
  ComPtr<TEditBuffer> buffer(new TEditBuffer(FileName, std::move(text)));
  buffer->conversion_ = conversion;
  return buffer;
}

int32_t TEditBuffer::AddView() {
  views_.emplace_back(new TEditView(this));
  return static_cast<int32_t>(views_.size()) - 1;
}

ComPtr<TEditView> TEditBuffer::View(int32_t Index) const {
  if (Index < 0 || Index >= static_cast<int32_t>(views_.size())) return {};
  return views_[static_cast<size_t>(Index)];
}

void TEditBuffer::SetTopView(int32_t Index) {
  // The editing methods use TopView() without a check, so topView_ must name an existing view. The
  // constructor adds view 0, and views are not removed.
  if (!View(Index)) throw EListError(u"There is no edit view " + IntToStr(Index));
  topView_ = Index;
}

void TEditBuffer::SetCursor(TOTAEditPos Pos) {
  TopView()->SetCursorPos(Pos);
}

void TEditBuffer::SelectBlock(TOTAEditPos From, TOTAEditPos To) {
  blockStart_ = CharPosOf(From);
  blockAfter_ = CharPosOf(To);
  SetCursor(To);
}

void TEditBuffer::ClearBlock() {
  blockStart_ = blockAfter_ = CharPosOf(TopView()->CursorPos());
}

void TEditBuffer::SetText(std::string Text) {
  text_ = std::move(Text);
  TextChanged();
  undone_.clear();
  redone_.clear();
  savedState_ = 0;
  sealed_ = false;
}

void TEditBuffer::TypeText(const String& Text) {
  Insert(TEditKind::ekTyping, Text);
}

// A paste takes the file's own line break, whichever the text was copied with.
void TEditBuffer::Paste(const String& Text) {
  const std::string_view lineBreak = LineBreak();
  String pasted;
  pasted.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != u'\r' && Text[i] != u'\n') {
      pasted += Text[i];
      continue;
    }
    if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    pasted.append(lineBreak.begin(), lineBreak.end());
  }
  Insert(TEditKind::ekOther, pasted);
}

void TEditBuffer::Insert(TEditKind Kind, const String& Text) {
  const std::string bytes = StringToAnsi(Text);
  const auto [from, to] = BlockRange();
  if (bytes.empty() && from == to) return;
  TUndoUnit& unit = BeginEdit(from < to ? TEditKind::ekOther : Kind);
  if (from < to) {
    Splice(unit, from, to, {});
    SetCursor(EditPosOf(from));
  }
  const size_t offset = ReachPosition(TopView()->CursorPos(), unit);
  Splice(unit, offset, offset, bytes);
  EndEdit(unit, offset + bytes.size());
}

void TEditBuffer::DeleteBackward() {
  if (DeleteBlock()) return;
  const TOTAEditPos cursor = TopView()->CursorPos();
  if (cursor.Line > LineCount()) {
    // Past the text the cursor only moves, as over blanks that are not there.
    SetCursor(cursor.Col > 1 ? TOTAEditPos{static_cast<int16_t>(cursor.Col - 1), cursor.Line}
                             : EditPosOf(text_.size()));
    return;
  }
  const TColumnReach reach = ReachColumn(cursor.Line, cursor.Col);
  if (reach.Beyond > 0) {
    SetCursor({static_cast<int16_t>(cursor.Col - 1), cursor.Line});
    return;
  }
  const TLineRange line = Lines()[static_cast<size_t>(cursor.Line) - 1];
  size_t from = 0;
  if (reach.Bytes > 0)
    from = line.Start + ReachColumn(cursor.Line, static_cast<int16_t>(cursor.Col - 1)).Bytes;
  else if (cursor.Line > 1)
    from = Lines()[static_cast<size_t>(cursor.Line) - 2].End;
  else
    return;
  TUndoUnit& unit = BeginEdit(TEditKind::ekBackspace);
  Splice(unit, from, line.Start + reach.Bytes, {});
  EndEdit(unit, from);
}

void TEditBuffer::DeleteForward() {
  if (DeleteBlock()) return;
  const TOTAEditPos cursor = TopView()->CursorPos();
  if (cursor.Line > LineCount()) return;
  const TColumnReach reach = ReachColumn(cursor.Line, cursor.Col);
  const TLineRange line = Lines()[static_cast<size_t>(cursor.Line) - 1];
  if (reach.Beyond == 0 && line.Start + reach.Bytes < line.End) {
    const auto next = static_cast<int16_t>(std::min<int32_t>(cursor.Col + 1, INT16_MAX));
    TUndoUnit& unit = BeginEdit(TEditKind::ekDelete);
    Splice(unit, line.Start + reach.Bytes, line.Start + ReachColumn(cursor.Line, next).Bytes, {});
    EndEdit(unit, line.Start + reach.Bytes);
    return;
  }
  if (cursor.Line == LineCount()) return;
  // The next line joins this one at the cursor, reached with blanks when it is past the end.
  TUndoUnit& unit = BeginEdit(TEditKind::ekDelete);
  const size_t at = ReachPosition(cursor, unit);
  const size_t next = Lines()[static_cast<size_t>(cursor.Line)].Start;
  Splice(unit, at, next, {});
  EndEdit(unit, at);
}

std::pair<size_t, size_t> TEditBuffer::BlockRange() const {
  if (blockStart_ == blockAfter_) return {0, 0};
  return std::minmax(static_cast<size_t>(CharPosToPos(blockStart_)), static_cast<size_t>(CharPosToPos(blockAfter_)));
}

String TEditBuffer::BlockText() const {
  const auto [from, to] = BlockRange();
  return AnsiToString(std::string_view(text_).substr(from, to - from));
}

String TEditBuffer::CutBlock() {
  const String text = BlockText();
  DeleteBlock();
  return text;
}

bool TEditBuffer::DeleteBlock() {
  const auto [from, to] = BlockRange();
  if (from == to) return false;
  TUndoUnit& unit = BeginEdit(TEditKind::ekOther);
  Splice(unit, from, to, {});
  EndEdit(unit, from);
  return true;
}

TEditBuffer::TUndoUnit& TEditBuffer::BeginEdit(TEditKind Kind) {
  redone_.clear();
  const TOTAEditPos cursor = TopView()->CursorPos();
  const bool block = !(blockStart_ == blockAfter_);
  if (!sealed_ && Kind != TEditKind::ekOther && !block && !undone_.empty() && undone_.back().Kind == Kind &&
      undone_.back().CursorAfter == cursor)
    return undone_.back();
  sealed_ = false;
  undone_.push_back({Kind, ++serials_, {}, cursor, cursor, blockStart_, blockAfter_});
  return undone_.back();
}

void TEditBuffer::EndEdit(TUndoUnit& Unit, size_t CursorOffset) {
  SetCursor(EditPosOf(std::min(CursorOffset, text_.size())));
  ClearBlock();
  Unit.CursorAfter = TopView()->CursorPos();
}

void TEditBuffer::Splice(TUndoUnit& Unit, size_t From, size_t To, std::string_view Bytes, bool Padding) {
  Unit.Steps.push_back({From, text_.substr(From, To - From), std::string(Bytes), Padding});
  ApplyStep(From, To - From, Bytes, Padding);
}

size_t TEditBuffer::LineIndexOf(size_t Offset) const {
  const std::vector<TLineRange>& lines = Lines();
  const auto after = std::upper_bound(lines.begin(), lines.end(), Offset,
                                      [](size_t offset, const TLineRange& line) { return offset < line.Start; });
  return static_cast<size_t>(after - lines.begin()) - 1;
}

void TEditBuffer::ApplyStep(size_t Offset, size_t Count, std::string_view Bytes, bool Padding) {
  const bool told = lineObserver_ && !Padding;
  if (Count > 0) {
    TLineChange removal;
    if (told) {
      const size_t first = LineIndexOf(Offset), last = LineIndexOf(Offset + Count);
      removal = {static_cast<int32_t>(first) + 1, static_cast<int32_t>(last - first), 0,
                 Offset == Lines()[first].Start, Offset + Count < Lines()[last].End,
                 true, EditPosOf(Offset).Col, EditPosOf(Offset + Count).Col};
    }
    text_.erase(Offset, Count);
    TextChanged(Offset, Count, 0);
    if (told) lineObserver_(removal);
  }
  if (!Bytes.empty()) {
    TLineChange insertion;
    if (told) {
      const size_t line = LineIndexOf(Offset);
      insertion = {static_cast<int32_t>(line) + 1, 0, -LineCount(), Offset == Lines()[line].Start, false,
                   false, EditPosOf(Offset).Col, 0};
    }
    text_.insert(Offset, Bytes);
    TextChanged(Offset, 0, Bytes.size());
    if (told) {
      insertion.Inserted += LineCount();
      insertion.EndColumn = EditPosOf(Offset + Bytes.size()).Col;
      lineObserver_(insertion);
    }
  }
}

bool TEditBuffer::Undo() {
  if (undone_.empty()) return false;
  TUndoUnit unit = std::move(undone_.back());
  undone_.pop_back();
  for (auto step = unit.Steps.rbegin(); step != unit.Steps.rend(); ++step)
    ApplyStep(step->Offset, step->Inserted.size(), step->Removed, step->Padding);
  SetCursor(unit.CursorBefore);
  blockStart_ = unit.BlockStart;
  blockAfter_ = unit.BlockAfter;
  redone_.push_back(std::move(unit));
  sealed_ = true;
  return true;
}

bool TEditBuffer::Redo() {
  if (redone_.empty()) return false;
  TUndoUnit unit = std::move(redone_.back());
  redone_.pop_back();
  for (const TEditStep& step : unit.Steps) ApplyStep(step.Offset, step.Removed.size(), step.Inserted, step.Padding);
  SetCursor(unit.CursorAfter);
  ClearBlock();
  undone_.push_back(std::move(unit));
  sealed_ = true;
  return true;
}

void TEditBuffer::Save() {
  if (conversion_.Lacking > 0)
    throw EFCreateError(u"Cannot save \"" + fileName_ + u"\": reading it from " + Utf8ToString(EncodingName(conversion_.From)) +
                        u" put '?' for " + IntToStr(static_cast<int32_t>(conversion_.Lacking)) +
                        u" characters the code page lacks, which saving would lose");
  try {
    ReplaceWholeFile(Utf8Path(StringToUtf8(fileName_)), EncodeSourceText(text_, conversion_.From, GetACP()));
  } catch (const EFileSystemError& error) {
    throw EFCreateError(u"Cannot create file \"" + fileName_ + u"\". " + error.Message());
  }
  savedState_ = undone_.empty() ? 0 : undone_.back().Serial;
  sealed_ = true;
}

int32_t TEditBuffer::CharPosToPos(TOTACharPos CharPos) const {
  const std::vector<TLineRange>& lines = Lines();
  if (CharPos.Line > static_cast<int32_t>(lines.size())) return static_cast<int32_t>(text_.size());
  const TLineRange& line = lines[static_cast<size_t>(std::max(CharPos.Line, 1) - 1)];
  const size_t index = std::clamp<size_t>(static_cast<size_t>(std::max<int16_t>(CharPos.CharIndex, 0)), 0,
                                          line.End - line.Start);
  return static_cast<int32_t>(line.Start + index);
}

int32_t TEditBuffer::Read(int32_t Position, char* Buffer, int32_t Count) {
  int32_t delivered = 0;
  if (Position >= 0 && Count > 0 && static_cast<size_t>(Position) < text_.size()) {
    delivered = static_cast<int32_t>(
        std::min(static_cast<size_t>(Count), text_.size() - static_cast<size_t>(Position)));
    std::memcpy(Buffer, text_.data() + Position, static_cast<size_t>(delivered));
  }
  // Requests that deliver nothing are recorded as well. Reading 5 bytes at position 8 of a 10-byte
  // text records {8, 5, 2}.
  readRequests_.push_back({Position, Count, delivered});
  return delivered;
}

// Col 1 stands before the first character, so Col - 1 units have to be passed. A line outside the
// text counts as empty: the whole distance is Beyond.
TEditBuffer::TColumnReach TEditBuffer::ReachColumn(int32_t Line, int16_t Col) const {
  const size_t units = static_cast<size_t>(std::max<int16_t>(Col, 1)) - 1;
  const std::vector<TLineRange>& lines = Lines();
  if (Line < 1 || Line > static_cast<int32_t>(lines.size())) return {0, units};
  const TLineRange& line = lines[static_cast<size_t>(Line) - 1];
  const std::string_view bytes(text_.data() + line.Start, line.End - line.Start);
  TAnsiDecoder decoder;
  if (decoder.IsByteForByte())
    return units <= bytes.size() ? TColumnReach{units, 0} : TColumnReach{bytes.size(), units - bytes.size()};
  // Byte by byte, so that the reach ends right after the character that fills the column.
  String decoded;
  size_t used = 0;
  while (used < bytes.size() && decoded.size() < units) decoder.Decode(bytes.substr(used++, 1), decoded);
  // The line ran out before the column was filled; what the decoder still holds has to count
  // before the missing blanks are worked out.
  if (decoded.size() < units) decoder.Finish(decoded);
  // The last character may decode to two units and overshoot the column, hence the min. With two
  // double-byte characters of one unit each, Col 2 gives {2, 0} and Col 4 gives {4, 1}.
  return {used, units - std::min(units, decoded.size())};
}

TOTACharPos TEditBuffer::CharPosOf(TOTAEditPos Pos) const {
  const TColumnReach reach = ReachColumn(Pos.Line, Pos.Col);
  // The index may lie past the line's end, since nothing is padded here; it stops at 32767, the
  // most the field can hold.
  return {static_cast<int16_t>(std::min<size_t>(reach.Bytes + reach.Beyond, INT16_MAX)), Pos.Line};
}

size_t TEditBuffer::ReachPosition(TOTAEditPos Pos, TUndoUnit& Unit) {
  const int32_t lineCount = LineCount();
  if (Pos.Line > lineCount) {
    std::string breaks;
    for (int32_t line = lineCount; line < Pos.Line; ++line) breaks += "\r\n";
    Splice(Unit, text_.size(), text_.size(), breaks, true);
  }
  const TLineRange line = Lines()[static_cast<size_t>(std::max(Pos.Line, 1) - 1)];
  const TColumnReach reach = ReachColumn(std::max(Pos.Line, 1), Pos.Col);
  if (reach.Beyond > 0) Splice(Unit, line.End, line.End, std::string(reach.Beyond, ' '), true);
  return line.Start + reach.Bytes + reach.Beyond;
}

TOTAEditPos TEditBuffer::EditPosOf(size_t Offset) const {
  const size_t index = LineIndexOf(Offset);
  const size_t start = Lines()[index].Start;
  const size_t units = AnsiToString(std::string_view(text_).substr(start, Offset - start)).size();
  // An edit position's column cannot say more than 32767: past that the cursor stays at the
  // last column it can name, as the editor's own cursor does at its line-length limit.
  const size_t column = std::min<size_t>(units + 1, INT16_MAX);
  return {static_cast<int16_t>(column), static_cast<int32_t>(index) + 1};
}

TEditReader::TEditReader(ComPtr<TEditBuffer> Buffer) : buffer_(std::move(Buffer)) {
  ++buffer_->liveReaders_;
}

TEditReader::~TEditReader() {
  // The member buffer_ is released only after this body, so the buffer is still alive here.
  --buffer_->liveReaders_;
}

int32_t TEditReader::GetText(int32_t Position, char* Buffer, int32_t Count) {
  return buffer_->Read(Position, Buffer, Count);
}

}  // namespace idehost
