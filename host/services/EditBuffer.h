// The host's code editor: a buffer of 8-bit text in the system ANSI code page, with views
// that each have a cursor, one block, and readers that record what they were asked for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/files/SourceEncoding.h"
#include "hosting/WholeFiles.h"
#include "ide/ToolsAPI.h"

namespace idehost {

DECLARE_EXCEPTION(EFOpenError, Exception)

class TEditBuffer;

// One window onto a buffer. The buffer holds its views; a view that outlives its buffer
// reads as empty.
class TEditView : public TInterfaced<IOTAEditView> {
 public:
  explicit TEditView(TEditBuffer* Buffer) : buffer_(Buffer) {}

  TOTAEditPos CursorPos() override { return cursor_; }
  int32_t CharPosToPos(TOTACharPos CharPos) override;

  // The cursor may stand past the end of its line or of the buffer, as in the editor.
  void SetCursorPos(TOTAEditPos Pos) { cursor_ = Pos; }

 private:
  friend class TEditBuffer;
  TEditBuffer* buffer_;
  TOTAEditPos cursor_{1, 1};
};

// One request a reader answered.
struct TReadRequest {
  int32_t Position;
  int32_t Count;
  int32_t Delivered;
  friend bool operator==(const TReadRequest&, const TReadRequest&) = default;
};

class TEditBuffer : public TInterfaced<IOTAEditBuffer> {
 public:
  // A buffer with one view, the top one.
  explicit TEditBuffer(String FileName, std::string Text = {});
  // A buffer of the file as the editor holds it, in the system ANSI code page (see
  // ConvertSourceText); EFOpenError when it cannot be read within Limits.
  static ComPtr<TEditBuffer> FromFile(const String& FileName, const TReadLimits& Limits = {});
  ~TEditBuffer() override;

  // IOTAEditor, IOTASourceEditor
  String GetFileName() override { return fileName_; }
  // The reader keeps the buffer alive and reads it as it is at each request.
  ComPtr<IOTAEditReader> CreateReader() override;
  int32_t GetEditViewCount() override { return static_cast<int32_t>(views_.size()); }
  ComPtr<IOTAEditView> GetEditView(int32_t Index) override;  // empty when out of range
  TOTACharPos BlockStart() override { return blockStart_; }
  TOTACharPos BlockAfter() override { return blockAfter_; }

  // Text, in the code page's bytes.
  const std::string& Text() const { return text_; }
  void SetText(std::string Text) {
    text_ = std::move(Text);
    TextChanged();
  }
  // The lines as the editor shows them: how many, and one line's bytes without its break
  // (Line from 1; empty beyond the last).
  int32_t LineCount() const { return static_cast<int32_t>(Lines().size()); }
  std::string_view LineBytes(int32_t Line) const;
  // True once text was typed and not saved.
  bool Modified() const { return modified_; }
  // What reading the file changed of its bytes.
  const TSourceConversion& Conversion() const { return conversion_; }

  // Views: index 0 is the first; the top view is the one the user works in.
  int32_t AddView();
  ComPtr<TEditView> View(int32_t Index) const;  // empty when out of range
  ComPtr<TEditView> TopView() const { return View(topView_); }
  void SetTopView(int32_t Index);

  // Editing through the top view, with positions as the user gives them: line and
  // column from 1, the column counting the line's characters as its text has them (UTF-16
  // units), which in a multi-byte code page are fewer than its bytes.
  void SetCursor(TOTAEditPos Pos);
  // The block from From up to, not including, To; the cursor moves to To.
  void SelectBlock(TOTAEditPos From, TOTAEditPos To);
  // An empty block at the cursor.
  void ClearBlock();
  // Inserts Text, in the system ANSI code page, at the cursor and moves the cursor past
  // it; a cursor past the end of its line or of the buffer is first reached with blanks
  // and line breaks.
  void TypeText(const String& Text);

  // Byte offset of a line (from 1) and byte index; positions off the text clamp to the
  // nearest line and to its end.
  int32_t CharPosToPos(TOTACharPos CharPos) const;

  // What readers were asked, in order, and how many readers are alive.
  const std::vector<TReadRequest>& ReadRequests() const { return readRequests_; }
  void ClearReadRequests() { readRequests_.clear(); }
  int32_t LiveReaderCount() const { return liveReaders_; }

 private:
  friend class TEditReader;
  int32_t Read(int32_t Position, char* Buffer, int32_t Count);
  // Where a column falls in its line: after Bytes of the line's bytes, and Beyond blanks
  // past its end when the line is shorter.
  struct TColumnReach {
    size_t Bytes;
    size_t Beyond;
  };
  TColumnReach ReachColumn(int32_t Line, int16_t Col) const;
  // The block position (a byte index in the line) of an edit position.
  TOTACharPos CharPosOf(TOTAEditPos Pos) const;
  // The byte offset for Pos, padding the text so that it exists.
  size_t ReachPosition(TOTAEditPos Pos);
  TOTAEditPos EditPosOf(size_t Offset) const;

  // Where a line starts and where its break begins (or the text ends).
  struct TLineRange {
    size_t Start;
    size_t End;
  };
  // The lines as the editor shows them, worked out once for each state of the text: a
  // large buffer is not cut into lines anew each time a position is converted.
  const std::vector<TLineRange>& Lines() const;
  void TextChanged() { linesKnown_ = false; }

  String fileName_;
  std::string text_;
  TSourceConversion conversion_;
  mutable std::vector<TLineRange> lines_;
  mutable bool linesKnown_ = false;
  bool modified_ = false;
  std::vector<ComPtr<TEditView>> views_;
  int32_t topView_ = 0;
  TOTACharPos blockStart_{0, 1};
  TOTACharPos blockAfter_{0, 1};
  std::vector<TReadRequest> readRequests_;
  int32_t liveReaders_ = 0;
};

class TEditReader : public TInterfaced<IOTAEditReader> {
 public:
  explicit TEditReader(ComPtr<TEditBuffer> Buffer);
  ~TEditReader() override;
  int32_t GetText(int32_t Position, char* Buffer, int32_t Count) override;

 private:
  ComPtr<TEditBuffer> buffer_;
};

}  // namespace idehost
