// The identifier and the selection under the cursor, read through the host's edit buffer over
// any text, cursor and block, in the single-byte and the double-byte code page.
#include "fuzz/FuzzInput.h"
#include "host/services/ServicesCore.h"
#include "platformhost/ProcessBindings.h"
#include "platformhost/SystemCodePage.h"
#include "platform/rtl/CodePages.h"
#include "source/Tracepin.Functions.h"

namespace {

bool InIdentifierSet(char16_t c) {
  return c == u'.' || c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const auto flags = input.Take<uint8_t>();
  const TOTAEditPos cursor{input.Take<int16_t>(), input.Take<int16_t>()};
  const TOTAEditPos blockFrom{input.Take<int16_t>(), input.Take<int16_t>()};
  const TOTAEditPos blockTo{input.Take<int16_t>(), input.Take<int16_t>()};
  const std::string text(input.Rest());

  SetSystemCodePage(flags & 1 ? 932 : CP_WINDOWS_1252);
  TProcessBindings bindings;
  idehost::TServicesCore host(bindings);
  const ComPtr<idehost::TEditBuffer> buffer = host.OpenText(u"Fuzz.pas", text);
  if (flags & 2) buffer->SelectBlock(blockFrom, blockTo);
  buffer->TopView()->SetCursorPos(cursor);
  const ComPtr<IOTASourceEditor> editor(buffer.get());

  const String underCursor = TextUnderCursor();
  const String identifier = IdentifierAtCursor(editor, cursor);
  for (char16_t c : identifier) FUZZ_CHECK(InIdentifierSet(c));
  const TOTACharPos start = buffer->BlockStart();
  const TOTACharPos after = buffer->BlockAfter();
  if (buffer->CharPosToPos(start) >= buffer->CharPosToPos(after))
    FUZZ_CHECK(underCursor == identifier);
  else
    FUZZ_CHECK(underCursor == ReadSelectedText(editor));
  // Blocks of 1024 bytes read and decoded one after another give the text decoded whole.
  FUZZ_CHECK(ReadEditorText(editor) == AnsiToString(text));
  FUZZ_CHECK(buffer->LiveReaderCount() == 0);
  SetSystemCodePage(CP_WINDOWS_1252);
  return 0;
}
