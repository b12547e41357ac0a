// Code page conversion, 1252 and 932: the streaming decoder over any cuts of the bytes gives
// what the bytes give decoded whole.
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/rtl/CodePages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const UINT codePage = input.Take<uint8_t>() & 1 ? 932 : CP_WINDOWS_1252;
  std::vector<size_t> cuts;
  for (auto count = input.Take<uint8_t>() % 8; count > 0; --count) cuts.push_back(input.Take<uint8_t>());
  const std::string_view bytes = input.Rest();

  const String whole = AnsiToString(bytes, codePage);
  String streamed;
  TAnsiDecoder decoder(codePage);
  std::string_view rest = bytes;
  for (size_t cut : cuts) {
    const size_t length = std::min(cut, rest.size());
    decoder.Decode(rest.substr(0, length), streamed);
    rest.remove_prefix(length);
  }
  decoder.Decode(rest, streamed);
  decoder.Finish(streamed);
  FUZZ_CHECK(streamed == whole);

  // Encoding and decoding again changes nothing more once the text has been through it.
  const String once = AnsiToString(StringToAnsi(whole, codePage), codePage);
  FUZZ_CHECK(AnsiToString(StringToAnsi(once, codePage), codePage) == once);
  return 0;
}
