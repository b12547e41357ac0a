// The reader of form text over any text: it reads the form or raises the reader's error
// (EReadError or EClassNotFound), and frees what it created either way.
#include "fuzz/FuzzInput.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const std::string_view text = input.Rest();
  TForm form(nullptr);
  const int before = form.ComponentCount();
  try {
    ReadComponentText(&form, text, u"Fuzz.dfm");
  } catch (const EFilerError&) {  // anything else is a fault that gets past the reader
    FUZZ_CHECK(form.ComponentCount() == before);
  }
  return 0;
}
