#include "source/Tracepin.Functions.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringLists.h"

// ---------------------------------------------------------------------------
// Source text access

namespace {

bool IsLetterOrUnderscore(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

// Left of the cursor full stops belong to the name too, so qualifiers come with it.
bool InBackwardSet(char16_t c) {
  return c == u'.' || IsLetterOrUnderscore(c);
}
bool InForwardSet(char16_t c) {
  return IsLetterOrUnderscore(c);
}

struct TBlockPositions {
  int32_t Start;
  int32_t End;
};

// None when the editor has no view to convert the block's ends with.
std::optional<TBlockPositions> BlockPositions(const ComPtr<IOTASourceEditor>& sourceEditor) {
  const ComPtr<IOTAEditView> view = sourceEditor->GetEditView(0);
  if (!view) return std::nullopt;
  return TBlockPositions{view->CharPosToPos(sourceEditor->BlockStart()),
                         view->CharPosToPos(sourceEditor->BlockAfter())};
}

// What the reader delivered, kept within what was asked for.
int32_t DeliveredCount(int32_t delivered, int32_t asked) {
  return std::clamp(delivered, 0, asked);
}

}  // namespace

String ReadEditorText(const ComPtr<IOTASourceEditor>& SourceEditor) {
  String result;
  const ComPtr<IOTAEditReader> reader = SourceEditor->CreateReader();
  // One decoder for all blocks, so a double-byte character split by a block's end stays whole.
  TAnsiDecoder decoder;
  char block[ReadBlockSize];
  int32_t position = 0;
  int32_t delivered = 0;
  do {
    delivered = DeliveredCount(reader->GetText(position, block, ReadBlockSize), ReadBlockSize);
    decoder.Decode(std::string_view(block, static_cast<size_t>(delivered)), result);
    position += delivered;
  } while (delivered >= ReadBlockSize);
  decoder.Finish(result);
  return result;
}

ComPtr<IOTASourceEditor> ModuleSourceEditor(const ComPtr<IOTAModule>& Module) {
  if (!Module) return {};
  const int32_t count = Module->GetModuleFileCount();
  for (int32_t index = 0; index < count; ++index)
    if (ComPtr<IOTASourceEditor> sourceEditor =
            Supports<IOTASourceEditor>(Module->GetModuleFileEditor(index)))
      return sourceEditor;
  return {};
}

ComPtr<IOTASourceEditor> CurrentSourceEditor() {
  if (!BorlandIDEServices) return {};
  const ComPtr<IOTAModuleServices> moduleServices = As<IOTAModuleServices>(BorlandIDEServices);
  return ModuleSourceEditor(moduleServices->CurrentModule());
}

String IdentifierAtCursor(const ComPtr<IOTASourceEditor>& SourceEditor, TOTAEditPos EditPos) {
  const String text = ReadEditorText(SourceEditor);
  const std::optional<std::u16string_view> line = FindLine(text, EditPos.Line);
  // Columns below 1 point at no character, like those past the line's end.
  if (!line || EditPos.Col < 1 || static_cast<size_t>(EditPos.Col) > line->size()) return {};
  // 1-based positions: L[i] is (*line)[i - 1]. Both scans start on the cursor's character.
  auto at = [&](size_t i) { return (*line)[i - 1]; };
  size_t start = static_cast<size_t>(EditPos.Col);
  while (start >= 1 && InBackwardSet(at(start))) --start;
  size_t end = static_cast<size_t>(EditPos.Col);
  while (end <= line->size() && InForwardSet(at(end))) ++end;
  if (end - 1 < start + 1) return {};
  return String(line->substr(start, end - 1 - start));
}

String ReadSelectedText(const ComPtr<IOTASourceEditor>& SourceEditor) {
  const std::optional<TBlockPositions> block = BlockPositions(SourceEditor);
  if (!block || block->Start >= block->End) return {};
  const int32_t count = block->End - block->Start;
  const ComPtr<IOTAEditReader> reader = SourceEditor->CreateReader();
  std::string bytes(static_cast<size_t>(count), '\0');
  bytes.resize(
      static_cast<size_t>(DeliveredCount(reader->GetText(block->Start, bytes.data(), count), count)));
  return AnsiToString(bytes);
}

String TextUnderCursor() {
  const ComPtr<IOTASourceEditor> sourceEditor = CurrentSourceEditor();
  if (!sourceEditor) return {};
  const ComPtr<IOTAEditView> view = sourceEditor->GetEditView(0);
  if (!view) return {};
  const TOTAEditPos cursor = view->CursorPos();
  const std::optional<TBlockPositions> block = BlockPositions(sourceEditor);
  if (block && block->Start < block->End) return ReadSelectedText(sourceEditor);
  return IdentifierAtCursor(sourceEditor, cursor);
}
