// The compiled resource reader over any bytes: every entry it gives lies within them.
#include "fuzz/FuzzInput.h"
#include "platform/win32/ResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const TResourceFile resources(std::vector<BYTE>(Data, Data + Size));
  for (const TResourceEntry& entry : resources.Entries()) {
    FUZZ_CHECK(entry.Data.size() <= Size);
    volatile BYTE sum = 0;
    for (BYTE byte : entry.Data) sum = sum + byte;  // every byte must be readable
    FUZZ_CHECK(resources.Find(
                   entry.Type.IsOrdinal ? MAKEINTRESOURCEW(entry.Type.Ordinal) : entry.Type.Name.c_str(),
                   entry.Name.IsOrdinal ? MAKEINTRESOURCEW(entry.Name.Ordinal) : entry.Name.Name.c_str()) !=
               nullptr);
  }
  resources.Find(RT_VERSION, MAKEINTRESOURCEW(1));
  resources.Find(RT_BITMAP, u"TRPNMenuBitMap16x16");
  resources.Find(RT_RCDATA, u"#10");
  return 0;
}
