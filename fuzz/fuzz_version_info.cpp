// Queries into version information over any block, as GetFileVersionInfoW hands it out: the
// root holds at least its own length and lies within the block. Every value found lies within the root.
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/winapi/Windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const String query = Utf16Of(input.Field());
  const std::string_view bytes = input.Rest();
  if (bytes.size() < 2) return 0;
  // A copy of exactly the root's length, so a read past it is a read past the allocation.
  const size_t rootLength = static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8;
  if (rootLength < 2 || rootLength > bytes.size()) return 0;
  const std::vector<BYTE> block(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(rootLength));

  const String text = u"\\StringFileInfo\\040904E4\\FileVersion";
  for (const String& subBlock : {String(u"\\"), String(u"\\VarFileInfo\\Translation"), text, query}) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), subBlock.c_str(), &value, &length)) continue;
    // The length counts bytes, or characters of two bytes for a text value.
    const auto* at = static_cast<const BYTE*>(value);
    const BYTE* end = block.data() + block.size();
    FUZZ_CHECK(at >= block.data() && at < end);
    FUZZ_CHECK(length <= static_cast<size_t>(end - at));
    if (subBlock == text) FUZZ_CHECK(2 * size_t{length} <= static_cast<size_t>(end - at));
    volatile unsigned sum = 0;  // each byte is read, so a value past the copy is a read past it
    for (UINT i = 0; i < length; ++i) sum = sum + at[i];
  }
  return 0;
}
