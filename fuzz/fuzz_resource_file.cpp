// The compiled resource reader over any bytes: every entry it gives lies within them.
#include <optional>

#include "fuzz/FuzzInput.h"
#include "platform/win32/ResourceFile.h"

namespace {

// How a caller names the id; none for ids no name reaches (ordinal 0 is the null pointer,
// a name starting with '#' reads as an ordinal).
std::optional<LPCWSTR> Naming(const TResourceId& id) {
  if (id.IsOrdinal) return id.Ordinal ? std::optional(MAKEINTRESOURCEW(id.Ordinal)) : std::nullopt;
  return id.Name.starts_with(u'#') ? std::nullopt : std::optional(id.Name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const TResourceFile resources(std::vector<BYTE>(Data, Data + Size));
  for (const TResourceEntry& entry : resources.Entries()) {
    FUZZ_CHECK(entry.Data.size() <= Size);
    volatile BYTE sum = 0;
    for (BYTE byte : entry.Data) sum = sum + byte;  // every byte must be readable
    const std::optional<LPCWSTR> type = Naming(entry.Type);
    const std::optional<LPCWSTR> name = Naming(entry.Name);
    if (type && name) FUZZ_CHECK(resources.Find(*type, *name) != nullptr);
  }
  resources.Find(RT_VERSION, MAKEINTRESOURCEW(1));
  resources.Find(RT_BITMAP, u"TRPNMenuBitMap16x16");
  resources.Find(RT_RCDATA, u"#10");
  return 0;
}
