// Free functions over the IDE's editors and projects. They hold no state between calls;
// references they give out are owned by the caller.
#pragma once

#include "ide/ToolsAPI.h"

// ---------------------------------------------------------------------------
// Source text access

// Editor text is read in blocks of this many bytes.
inline constexpr int32_t ReadBlockSize = 1024;

// The whole buffer, converted from the system ANSI code page.
String ReadEditorText(const ComPtr<IOTASourceEditor>& SourceEditor);
// The first of the module's file editors that is a source editor; none for no module.
ComPtr<IOTASourceEditor> ModuleSourceEditor(const ComPtr<IOTAModule>& Module);
// The source editor of the IDE's current module, or none. EIntfCastError when the services
// object offers no module services.
ComPtr<IOTASourceEditor> CurrentSourceEditor();
// The identifier at EditPos, with the qualifiers left of it; empty when there is none.
String IdentifierAtCursor(const ComPtr<IOTASourceEditor>& SourceEditor, TOTAEditPos EditPos);
// The bytes between the block's start and end, converted from the system ANSI code page.
String ReadSelectedText(const ComPtr<IOTASourceEditor>& SourceEditor);
// The selected text when the block is not empty, else the identifier at view 0's cursor.
String TextUnderCursor();
