#include "host/services/EditBuffer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "host/files/Utf8Path.h"
#include "hosting/WholeFiles.h"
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
    if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines_.push_back({start, text_.size()});
  linesKnown_ = true;
  return lines_;
}

std::string_view TEditBuffer::LineBytes(int32_t Line) const {
  const std::vector<TLineRange>& lines = Lines();
  if (Line < 1 || static_cast<size_t>(Line) > lines.size()) return {};
  const TLineRange& range = lines[static_cast<size_t>(Line) - 1];
  return std::string_view(text_).substr(range.Start, range.End - range.Start);
}

int32_t TEditView::CharPosToPos(TOTACharPos CharPos) {
  return buffer_ ? buffer_->CharPosToPos(CharPos) : 0;
}

TEditBuffer::TEditBuffer(String FileName, std::string Text)
    : fileName_(std::move(FileName)), text_(std::move(Text)) {
  AddView();
}

TEditBuffer::~TEditBuffer() {
  for (const ComPtr<TEditView>& view : views_) view->buffer_ = nullptr;
}

ComPtr<IOTAEditReader> TEditBuffer::CreateReader() {
  return ComPtr<IOTAEditReader>(new TEditReader(ComPtr<TEditBuffer>(this)));
}

ComPtr<IOTAEditView> TEditBuffer::GetEditView(int32_t Index) {
  return View(Index);
}

ComPtr<TEditBuffer> TEditBuffer::FromFile(const String& FileName, const TReadLimits& Limits) {
  std::string text;
  const TFileResult read = ReadWholeFile(Utf8Path(StringToUtf8(FileName)), text, Limits);
  if (read.Status != TFileStatus::fsDone) {
    const String reason = read.Reason.empty() ? String() : u". " + Utf8ToString(read.Reason);
    throw EFOpenError(u"Cannot open file \"" + FileName + u"\"" + reason);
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

void TEditBuffer::TypeText(const String& Text) {
  const std::string bytes = StringToAnsi(Text);
  const size_t offset = ReachPosition(TopView()->CursorPos());
  text_.insert(offset, bytes);
  TextChanged();
  modified_ = true;
  SetCursor(EditPosOf(offset + bytes.size()));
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
  readRequests_.push_back({Position, Count, delivered});
  return delivered;
}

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
  if (decoded.size() < units) decoder.Finish(decoded);
  return {used, units - std::min(units, decoded.size())};
}

TOTACharPos TEditBuffer::CharPosOf(TOTAEditPos Pos) const {
  const TColumnReach reach = ReachColumn(Pos.Line, Pos.Col);
  return {static_cast<int16_t>(std::min<size_t>(reach.Bytes + reach.Beyond, INT16_MAX)), Pos.Line};
}

size_t TEditBuffer::ReachPosition(TOTAEditPos Pos) {
  const auto lineCount = static_cast<int32_t>(Lines().size());
  for (int32_t line = lineCount; line < Pos.Line; ++line) text_ += "\r\n";
  TextChanged();
  const TLineRange line = Lines()[static_cast<size_t>(std::max(Pos.Line, 1) - 1)];
  const TColumnReach reach = ReachColumn(std::max(Pos.Line, 1), Pos.Col);
  if (reach.Beyond > 0) {
    text_.insert(line.End, reach.Beyond, ' ');
    TextChanged();
  }
  return line.Start + reach.Bytes + reach.Beyond;
}

TOTAEditPos TEditBuffer::EditPosOf(size_t Offset) const {
  const std::vector<TLineRange>& lines = Lines();
  auto line = std::find_if(lines.rbegin(), lines.rend(),
                           [&](const TLineRange& range) { return range.Start <= Offset; });
  const size_t units = AnsiToString(std::string_view(text_).substr(line->Start, Offset - line->Start)).size();
  // An edit position's column cannot say more than 32767: past that the cursor stays at the
  // last column it can name, as the editor's own cursor does at its line-length limit.
  const size_t column = std::min<size_t>(units + 1, INT16_MAX);
  return {static_cast<int16_t>(column), static_cast<int32_t>(std::distance(line, lines.rend()))};
}

TEditReader::TEditReader(ComPtr<TEditBuffer> Buffer) : buffer_(std::move(Buffer)) {
  ++buffer_->liveReaders_;
}

TEditReader::~TEditReader() {
  --buffer_->liveReaders_;
}

int32_t TEditReader::GetText(int32_t Position, char* Buffer, int32_t Count) {
  return buffer_->Read(Position, Buffer, Count);
}

}  // namespace idehost
