#include "source/Tracepin.Functions.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/RegularExpressions.h"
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

// Asks the reader for the whole buffer in blocks of ReadBlockSize bytes, up to the first
// block that comes short (or empty). Each block is read into room() and handed to took().
template <class Room, class Took>
void ReadBlocks(const ComPtr<IOTAEditReader>& reader, Room room, Took took) {
  int32_t position = 0;
  int32_t delivered = 0;
  do {
    char* block = room();
    delivered = DeliveredCount(reader->GetText(position, block, ReadBlockSize), ReadBlockSize);
    took(std::string_view(block, static_cast<size_t>(delivered)));
    position += delivered;
  } while (delivered >= ReadBlockSize);
}

// Reads the whole buffer as ReadBlocks does and hands each block's text, converted by one
// decoder (so a double-byte character split by a block's end stays whole), to take(); a
// block for which skip(decoder, bytes) is true is read but not converted. What the decoder
// still holds at the end comes last.
template <class Skip, class Take>
void DecodeEditorText(const ComPtr<IOTASourceEditor>& SourceEditor, Skip skip, Take take) {
  const ComPtr<IOTAEditReader> reader = SourceEditor->CreateReader();
  TAnsiDecoder decoder;
  char block[ReadBlockSize];
  String piece;  // one block's text, its memory kept from block to block
  ReadBlocks(
      reader, [&] { return block; },
      [&](std::string_view bytes) {
        if (skip(decoder, bytes)) return;
        piece.clear();
        decoder.Decode(bytes, piece);
        take(std::u16string_view(piece));
      });
  piece.clear();
  decoder.Finish(piece);
  take(std::u16string_view(piece));
}

}  // namespace

String ReadEditorText(const ComPtr<IOTASourceEditor>& SourceEditor) {
  String text;
  DecodeEditorText(
      SourceEditor, [](const TAnsiDecoder&, std::string_view) { return false; },
      [&](std::u16string_view piece) { text += piece; });
  return text;
}

void ScanEditorText(const ComPtr<IOTASourceEditor>& SourceEditor,
                    std::initializer_list<TRegExScanner*> Scanners) {
  auto allDone = [&] {
    return std::all_of(Scanners.begin(), Scanners.end(), [](const TRegExScanner* s) { return s->Done(); });
  };
  // Once every search is over the rest is still read, as for the whole text, but not converted.
  DecodeEditorText(
      SourceEditor, [&](const TAnsiDecoder&, std::string_view) { return allDone(); },
      [&](std::u16string_view piece) {
        for (TRegExScanner* scanner : Scanners) scanner->Feed(piece);
      });
  for (TRegExScanner* scanner : Scanners) scanner->Finish();
}

std::optional<String> ReadEditorLine(const ComPtr<IOTASourceEditor>& SourceEditor, int32_t LineNumber) {
  TLineFinder finder(LineNumber);
  // The blocks after the line are read as for the whole text, but not converted.
  DecodeEditorText(
      SourceEditor,
      [&](const TAnsiDecoder& decoder, std::string_view bytes) {
        return finder.Complete() || (decoder.IsByteForByte() && finder.Skip(bytes));
      },
      [&](std::u16string_view piece) { finder.Feed(piece); });
  const std::optional<std::u16string_view> line = finder.Line();
  if (!line) return std::nullopt;
  return String(*line);
}

String IdentifierInLine(std::u16string_view Line, int32_t Col) {
  // Columns below 1 point at no character, like those past the line's end.
  if (Col < 1 || static_cast<size_t>(Col) > Line.size()) return {};
  // 1-based positions: L[i] is Line[i - 1]. Both scans start on the cursor's character.
  auto at = [&](size_t i) { return Line[i - 1]; };
  size_t start = static_cast<size_t>(Col);
  while (start >= 1 && InBackwardSet(at(start))) --start;
  size_t end = static_cast<size_t>(Col);
  while (end <= Line.size() && InForwardSet(at(end))) ++end;
  if (end - 1 < start + 1) return {};
  return String(Line.substr(start, end - 1 - start));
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
  // The whole buffer is read, but only the cursor's line is kept.
  const std::optional<String> line = ReadEditorLine(SourceEditor, EditPos.Line);
  return line ? IdentifierInLine(*line, EditPos.Col) : String();
}

String ReadSelectedText(const ComPtr<IOTASourceEditor>& SourceEditor) {
  const std::optional<TBlockPositions> block = BlockPositions(SourceEditor);
  // A block starting before the text names nothing to read, and its length would overflow.
  if (!block || block->Start < 0 || block->Start >= block->End) return {};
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

// ---------------------------------------------------------------------------
// Project checks

namespace {

constexpr char16_t MessagePrefix[] = u"Tracepin";
constexpr char16_t UsesPattern[] = u"\\bUses\\b";
constexpr char16_t CodeSiteLoggingPattern[] = u"\\bCodeSiteLogging\\b";
constexpr char16_t BeginPattern[] = u"\\bBegin\\b";
constexpr char16_t CodeSiteLoggingMessage[] = u"CodeSiteLogging NOT FOUND in the project file.";
constexpr char16_t DebugDCUsFragment[] = u"linkdebugvcl";
constexpr char16_t DebugDCUsMessage[] = u"You need to build your project with debugging DCUs.";
constexpr char16_t LibraryPathMessage[] = u"Checking of LibrayrPath not currently implemented";

// Line and column 0 when there is no editor or view: the message still reaches the user.
TOTAEditPos FirstViewCursor(const ComPtr<IOTASourceEditor>& sourceEditor) {
  const ComPtr<IOTAEditView> view = sourceEditor ? sourceEditor->GetEditView(0) : ComPtr<IOTAEditView>();
  return view ? view->CursorPos() : TOTAEditPos{0, 0};
}

// A switch is on when it plainly says so: True (also as text, any letter case) or a number
// other than 0. Anything else, unset or unreadable included, leaves the debug DCUs out of
// the build, so it counts as off.
bool IsSwitchedOn(const Variant& value) {
  switch (value.VarType()) {
    case TVarType::varBoolean:
      return value.AsBoolean();
    case TVarType::varInteger:
    case TVarType::varDouble:
      return value.AsDouble() != 0;
    case TVarType::varString:
      return SameText(value.AsString(), u"True");
    case TVarType::varEmpty:
    case TVarType::varNull:
      break;
  }
  return false;
}

}  // namespace

void PostIDEMessage(const String& Message) {
  const ComPtr<IOTAModuleServices> moduleServices = Supports<IOTAModuleServices>(BorlandIDEServices);
  if (!moduleServices) return;
  const ComPtr<IOTAModule> module = moduleServices->CurrentModule();
  const ComPtr<IOTASourceEditor> sourceEditor = ModuleSourceEditor(module);
  const ComPtr<IOTAMessageServices> messageServices = Supports<IOTAMessageServices>(BorlandIDEServices);
  if (!messageServices) return;
  const TOTAEditPos cursor = FirstViewCursor(sourceEditor);
  const String fileName = module ? module->GetFileName() : String();
  Pointer lineRef = nullptr;
  messageServices->AddToolMessage(fileName, Message, MessagePrefix, cursor.Line, cursor.Col, nullptr,
                                  lineRef);
  messageServices->ShowMessageView(nullptr);
}

ComPtr<IOTAProjectGroup> FindProjectGroup() {
  // The lookups assume module services; without a services object the cast gives none.
  const ComPtr<IOTAModuleServices> moduleServices = As<IOTAModuleServices>(BorlandIDEServices);
  if (!moduleServices) return {};
  const int32_t count = moduleServices->GetModuleCount();
  for (int32_t index = 0; index < count; ++index)
    if (ComPtr<IOTAProjectGroup> group = Supports<IOTAProjectGroup>(moduleServices->GetModule(index)))
      return group;
  return {};
}

ComPtr<IOTAProject> FindActiveProject() {
  const ComPtr<IOTAProjectGroup> group = FindProjectGroup();
  return group ? group->ActiveProject() : ComPtr<IOTAProject>();
}

ComPtr<IOTAModule> FindProjectModule(const ComPtr<IOTAProject>& Project) {
  const ComPtr<IOTAModuleServices> moduleServices = As<IOTAModuleServices>(BorlandIDEServices);
  if (!moduleServices || !Project) return {};
  const int32_t count = moduleServices->GetModuleCount();
  for (int32_t index = 0; index < count; ++index) {
    ComPtr<IOTAModule> module = moduleServices->GetModule(index);
    // The same object, not a module of the same name.
    if (Supports<IOTAProject>(module) == Project) return module;
  }
  return {};
}

void CheckCodeSiteLoggingUnit() {
  const ComPtr<IOTASourceEditor> sourceEditor = ModuleSourceEditor(FindProjectModule(FindActiveProject()));
  if (!sourceEditor) return;
  // Each pattern compiled for its own search; the three first matches are found as the
  // source is read, so a large project source is never held whole.
  const TRegExOptions options{roIgnoreCase, roMultiLine, roCompiled};
  TRegExScanner uses(TRegEx(UsesPattern, options));
  TRegExScanner codeSiteLogging(TRegEx(CodeSiteLoggingPattern, options));
  TRegExScanner begin(TRegEx(BeginPattern, options));
  ScanEditorText(sourceEditor, {&uses, &codeSiteLogging, &begin});
  if (!(uses.Index() > 0 && uses.Index() < codeSiteLogging.Index() &&
        codeSiteLogging.Index() < begin.Index()))
    PostIDEMessage(CodeSiteLoggingMessage);
}

void CheckDebugDCUs() {
  const ComPtr<IOTAProject> project = FindActiveProject();
  if (!project) return;
  const ComPtr<IOTAProjectOptions> options = project->ProjectOptions();
  if (!options) return;
  for (const TOTAOptionName& option : options->GetOptionNames()) {
    if (AsciiLowerCase(option.Name).find(DebugDCUsFragment) == String::npos) continue;
    if (!IsSwitchedOn(options->Values(option.Name))) PostIDEMessage(DebugDCUsMessage);
  }
}

void CheckLibraryPath() {
  PostIDEMessage(LibraryPathMessage);
}
