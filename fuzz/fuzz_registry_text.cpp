// The registry hive reader over any text: what it reads is written back, in its own form when
// that holds the hive, as a file that reads to the same hive in the same form, key by key and
// value by value. A file edited in place with a few changes reads to the hive with them.
#include <optional>
#include <vector>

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

// Changes a save could make: a value of the last key replaced, a value added to the first,
// a new key with a value below the root.
std::vector<idehost::TRegistryChange> SomeChanges(const TRegistryHive& Hive) {
  std::vector<idehost::TRegistryChange> changes;
  String path;
  const TRegistryKey* last = &Hive.Root();
  while (!last->SubKeys().empty()) {
    last = last->SubKeys().back().get();
    path += (path.empty() ? u"" : u"\\") + last->Name();
  }
  if (!last->Values().empty()) {
    TRegistryValue value = last->Values().front();
    value.Type = REG_SZ;
    value.Data = idehost::StringValueData(u"changed");
    changes.push_back({path, value});
  }
  if (!Hive.Root().SubKeys().empty())
    changes.push_back({Hive.Root().SubKeys().front()->Name(),
                       TRegistryValue{u"added", REG_BINARY, std::vector<BYTE>(40, 0x5A)}});
  changes.push_back({u"FuzzNew", std::nullopt});
  changes.push_back({u"FuzzNew", TRegistryValue{u"x", REG_DWORD, {1, 0, 0, 0}}});
  return changes;
}

// Reads Text into Hive as the file fuzz.reg; false when it is malformed, which is no finding
// when the error names the file and a line.
bool Parses(std::string_view Text, TRegistryHive& Hive, idehost::TRegistryFileForm& Form) {
  try {
    idehost::ParseRegistryText(Text, u"fuzz.reg", Hive, &Form);
    return true;
  } catch (const idehost::EMalformedInput& error) {
    FUZZ_CHECK(error.Message().starts_with(u"fuzz.reg:"));
    return false;
  }
}

void EditedInPlaceReadsAsChanged(std::string_view Text, TRegistryHive& Hive, idehost::TRegistryFileForm Form) {
  const std::vector<idehost::TRegistryChange> changes = SomeChanges(Hive);
  const std::optional<std::string> edited = idehost::EditedRegistryText(Text, changes, Form);
  if (!edited) return;
  for (const idehost::TRegistryChange& change : changes) {
    TRegistryKey& key = Hive.CreateKey(change.Path);
    if (change.Value) key.SetValue(*change.Value);
  }
  TRegistryHive again;
  idehost::TRegistryFileForm reread = idehost::TRegistryFileForm::rffUtf8;
  FUZZ_CHECK(Parses(*edited, again, reread) && reread == Form);
  FUZZ_CHECK(SameKey(again.Root(), Hive.Root()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  TRegistryHive hive;
  idehost::TRegistryFileForm read = idehost::TRegistryFileForm::rffUtf8;
  const std::string_view text = input.Rest();
  if (!Parses(text, hive, read)) return 0;
  const idehost::TRegistryFileForm form =
      idehost::FormCannotHold(hive, read) ? idehost::TRegistryFileForm::rffUtf16 : read;
  const std::string written = idehost::RegistryText(hive, form);
  TRegistryHive again;
  idehost::TRegistryFileForm reread = idehost::TRegistryFileForm::rffUtf8;
  FUZZ_CHECK(Parses(written, again, reread) && reread == form);
  FUZZ_CHECK(SameKey(again.Root(), hive.Root()));
  FUZZ_CHECK(idehost::RegistryText(again, form) == written);
  EditedInPlaceReadsAsChanged(text, hive, read);
  return 0;
}
