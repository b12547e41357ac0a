// The host's code editor: a buffer of 8-bit text in the system ANSI code page, with views
// that each have a cursor, one block, and readers that record what they were asked for; it
// is edited as the user does, with undo, and saved back to its file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/SourceEncoding.h"
#include "host/services/LineChange.h"
#include "platformhost/WholeFiles.h"
#include "ide/ToolsAPI.h"

namespace idehost {

DECLARE_EXCEPTION(EFOpenError, Exception)
// A file that cannot be written, or would lose characters if it were.
DECLARE_EXCEPTION(EFCreateError, Exception)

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

  // Text, in the code page's bytes. Setting it starts the buffer anew, with nothing to undo.
  const std::string& Text() const { return text_; }
  void SetText(std::string Text);
  // The lines as the editor shows them: how many, and one line's bytes without its break
  // (Line from 1; empty beyond the last).
  int32_t LineCount() const { return static_cast<int32_t>(Lines().size()); }
  std::string_view LineBytes(int32_t Line) const;
  // True while the text differs from what was read or last saved (undoing back to it
  // counts as no change).
  bool Modified() const { return undone_.empty() ? savedState_ != 0 : savedState_ != undone_.back().Serial; }
  // Changes with every change of the text, so a reader can tell the lines it holds are old.
  uint64_t TextVersion() const { return textVersion_; }
  // The break a new line gets: the text's first, CR LF when it has none.
  std::string_view LineBreak() const;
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
  // and line breaks. Text typed over a block replaces it. Every edit clears the block.
  void TypeText(const String& Text);
  // Backspace and Delete: the block when there is one, else the character before / at the
  // cursor; at a line's start / end they join it to the line before / after.
  void DeleteBackward();
  void DeleteForward();
  // The block's text (empty when there is none), and Cut, which deletes it too.
  String BlockText() const;
  String CutBlock();
  // Inserts Text as one edit of its own, over the block when there is one.
  void Paste(const String& Text);
  // Undo takes back the last edit (a run of typing, of backspaces or of deletes counts as
  // one), with the cursor and block it had before; Redo does it again. False when there is
  // none.
  bool Undo();
  bool Redo();

  // Writes the text to the file in the encoding it was read in, replacing the file at once;
  // the buffer is then unmodified. EFCreateError when the file cannot be written, or when
  // reading it changed characters to '?', which writing them would make final.
  void Save();

  // Told of each edit's effect on the lines, so what is kept by line can follow them.
  void SetLineObserver(std::function<void(const TLineChange&)> Observer) { lineObserver_ = std::move(Observer); }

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

  // One change of the text: Removed at Offset replaced by Inserted. Blanks and breaks that
  // only lead to a cursor past the text move no line.
  struct TEditStep {
    size_t Offset;
    std::string Removed;
    std::string Inserted;
    bool Padding = false;
  };
  enum class TEditKind : uint8_t { ekTyping, ekBackspace, ekDelete, ekOther };
  // What one Undo takes back.
  struct TUndoUnit {
    TEditKind Kind;
    uint64_t Serial;  // tells the text's states apart, for Modified
    std::vector<TEditStep> Steps;
    TOTAEditPos CursorBefore, CursorAfter;
    TOTACharPos BlockStart, BlockAfter;  // before
  };
  // The unit the next steps go to: the last one when an edit of the same kind goes on where
  // it ended, else a new one.
  TUndoUnit& BeginEdit(TEditKind Kind);
  // Replaces the bytes from From up to To with Bytes, recording it in Unit.
  void Splice(TUndoUnit& Unit, size_t From, size_t To, std::string_view Bytes, bool Padding = false);
  void ApplyStep(size_t Offset, size_t Count, std::string_view Bytes, bool Padding);
  void EndEdit(TUndoUnit& Unit, size_t CursorOffset);
  // The block's byte range, first to last; empty when there is no block.
  std::pair<size_t, size_t> BlockRange() const;
  // Deletes the block as one edit; false when there is none.
  bool DeleteBlock();
  void Insert(TEditKind Kind, const String& Text);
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
  size_t ReachPosition(TOTAEditPos Pos, TUndoUnit& Unit);
  TOTAEditPos EditPosOf(size_t Offset) const;
  // The index (from 0) of the line that holds the byte at Offset.
  size_t LineIndexOf(size_t Offset) const;

  // Where a line starts and where its break begins (or the text ends).
  struct TLineRange {
    size_t Start;
    size_t End;
  };
  // The lines as the editor shows them, worked out once for each state of the text: a
  // large buffer is not cut into lines anew each time a position is converted.
  const std::vector<TLineRange>& Lines() const;
  void TextChanged() {
    linesKnown_ = false;
    ++textVersion_;
  }
  // After Removed bytes at Offset gave way to Inserted ones: the lines around them are cut
  // anew and those after moved, so a key costs its own line, not a split of the whole text.
  void TextChanged(size_t Offset, size_t Removed, size_t Inserted);

  String fileName_;
  std::string text_;
  TSourceConversion conversion_;
  mutable std::vector<TLineRange> lines_;
  mutable bool linesKnown_ = false;
  uint64_t textVersion_ = 0;
  std::vector<TUndoUnit> undone_;  // what Undo takes back, the last at the back
  std::vector<TUndoUnit> redone_;  // what Redo does again, the next at the back
  uint64_t serials_ = 0;
  uint64_t savedState_ = 0;  // the serial of the last unit done when saved; 0: none
  bool sealed_ = false;      // the last unit takes no more steps
  std::function<void(const TLineChange&)> lineObserver_;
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
