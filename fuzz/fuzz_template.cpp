// The template substitution over any template and text.
#include "fuzz/FuzzInput.h"
#include "source/Tracepin.Wizard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const String templateText = Utf16Of(input.Field());
  const String text = Utf16Of(input.Rest());
  const String expression = ExpandCodeSiteTemplate(templateText, text);

  // Each placeholder found left to right, never in inserted text, gives way to the text.
  String expected;
  for (size_t i = 0; i < templateText.size();) {
    if (templateText.compare(i, 2, u"%s") == 0) {
      expected += text;
      i += 2;
    } else {
      expected += templateText[i++];
    }
  }
  FUZZ_CHECK(expression == expected);
  return 0;
}
