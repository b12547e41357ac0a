// The registry hive reader over any text: what it reads is written back as a file that reads
// the same.
#include "fuzz/FuzzInput.h"
#include "host/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  TRegistryHive hive;
  const idehost::TRegistryReadResult result = idehost::ParseRegistryText(input.Rest(), u"fuzz.reg", hive);
  FUZZ_CHECK(result.MayOverwrite() == result.Error.empty());
  if (!result.MayOverwrite()) return 0;
  const std::string written = idehost::RegistryText(hive);
  TRegistryHive again;
  FUZZ_CHECK(idehost::ParseRegistryText(written, u"fuzz.reg", again).MayOverwrite());
  FUZZ_CHECK(idehost::RegistryText(again) == written);
  return 0;
}
