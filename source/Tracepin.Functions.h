// Free functions over the IDE's editors and projects. They hold no state between calls;
// references they give out are owned by the caller.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "ide/ToolsAPI.h"
#include "platform/rtl/RegularExpressions.h"

// ---------------------------------------------------------------------------
// Source text access

// Editor text is read in blocks of this many bytes.
inline constexpr int32_t ReadBlockSize = 1024;

// The whole buffer, converted from the system ANSI code page.
String ReadEditorText(const ComPtr<IOTASourceEditor>& SourceEditor);
// Reads the whole buffer as ReadEditorText does and hands its text to every scanner as it
// comes, so the text is never held whole; then finishes them. The scanners stay the caller's.
void ScanEditorText(const ComPtr<IOTASourceEditor>& SourceEditor,
                    std::initializer_list<TRegExScanner*> Scanners);
// The first of the module's file editors that is a source editor; none for no module.
ComPtr<IOTASourceEditor> ModuleSourceEditor(const ComPtr<IOTAModule>& Module);
// The source editor of the IDE's current module, or none. EIntfCastError when the services
// object offers no module services.
ComPtr<IOTASourceEditor> CurrentSourceEditor();
// Line LineNumber (from 1) of the buffer, read block by block as ReadEditorText reads the
// whole buffer but keeping only that line; none when the buffer has fewer lines.
std::optional<String> ReadEditorLine(const ComPtr<IOTASourceEditor>& SourceEditor, int32_t LineNumber);
// The identifier at column Col (from 1) of Line, with the qualifiers left of it; empty
// when there is none.
String IdentifierInLine(std::u16string_view Line, int32_t Col);
// The identifier at EditPos, with the qualifiers left of it; empty when there is none.
String IdentifierAtCursor(const ComPtr<IOTASourceEditor>& SourceEditor, TOTAEditPos EditPos);
// The bytes between the block's start and end, converted from the system ANSI code page.
String ReadSelectedText(const ComPtr<IOTASourceEditor>& SourceEditor);
// The selected text when the block is not empty, else the identifier at view 0's cursor.
String TextUnderCursor();

// ---------------------------------------------------------------------------
// Project checks

// Posts one "Tracepin" tool message at the current module's file and view 0's cursor, then
// shows the message view. Nothing is posted without module or message services; a missing
// module, source editor or view leaves its part empty (no file name, line and column 0).
void PostIDEMessage(const String& Message);
// The first module that is a project group, or none. EIntfCastError when the services object
// offers no module services.
ComPtr<IOTAProjectGroup> FindProjectGroup();
// The project group's active project, or none.
ComPtr<IOTAProject> FindActiveProject();
// The module that is the very same object as Project, or none. EIntfCastError as FindProjectGroup.
ComPtr<IOTAModule> FindProjectModule(const ComPtr<IOTAProject>& Project);
// Posts a message unless the project source has the words uses, CodeSiteLogging and begin
// in that order.
void CheckCodeSiteLoggingUnit();
// Posts a message for each project option named like LinkDebugVcl that is not switched on.
void CheckDebugDCUs();
// Posts that the library path is not checked.
void CheckLibraryPath();
