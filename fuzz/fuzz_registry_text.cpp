// The registry hive reader over any text: what it reads is written back, in its own form when
// that holds the hive, as a file that reads to the same hive in the same form, key by key and
// value by value.
#include "fuzz/FuzzInput.h"
#include "host/files/RegistryFile.h"

namespace {

bool SameKey(const TRegistryKey& a, const TRegistryKey& b) {
  if (a.Name() != b.Name() || a.Values().size() != b.Values().size() ||
      a.SubKeys().size() != b.SubKeys().size())
    return false;
  for (size_t i = 0; i < a.Values().size(); ++i) {
    const TRegistryValue &x = a.Values()[i], &y = b.Values()[i];
    if (x.Name != y.Name || x.Type != y.Type || x.Data != y.Data) return false;
  }
  for (size_t i = 0; i < a.SubKeys().size(); ++i)
    if (!SameKey(*a.SubKeys()[i], *b.SubKeys()[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  TRegistryHive hive;
  idehost::TRegistryFileForm read = idehost::TRegistryFileForm::rffUtf8;
  const TFileResult result = idehost::ParseRegistryText(input.Rest(), u"fuzz.reg", hive, &read);
  FUZZ_CHECK(result.Failed() != result.Reason.empty());
  if (result.Failed()) return 0;
  const idehost::TRegistryFileForm form =
      idehost::FormCannotHold(hive, read) ? idehost::TRegistryFileForm::rffUtf16 : read;
  const std::string written = idehost::RegistryText(hive, form);
  TRegistryHive again;
  idehost::TRegistryFileForm reread = idehost::TRegistryFileForm::rffUtf8;
  FUZZ_CHECK(!idehost::ParseRegistryText(written, u"fuzz.reg", again, &reread).Failed() && reread == form);
  FUZZ_CHECK(SameKey(again.Root(), hive.Root()));
  FUZZ_CHECK(idehost::RegistryText(again, form) == written);
  return 0;
}
