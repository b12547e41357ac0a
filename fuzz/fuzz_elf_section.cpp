// The ELF section reader over any bytes.
#include "fuzz/FuzzInput.h"
#include "platform/win32/ModuleFile.h"
#include "platform/win32/posix/ElfSections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const TMemoryByteSource file(Data, Size);
  for (std::string_view name : {ResourceSectionName, std::string_view(".text"), std::string_view("")}) {
    const std::optional<std::vector<BYTE>> section = ReadElfSection(file, name);
    // A name without a section is a fair outcome; a section that is found can't hold more bytes
    // than the whole input.
    if (section) FUZZ_CHECK(section->size() <= Size);
  }
  return 0;
}
