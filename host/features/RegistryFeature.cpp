// The registry in idehost's scripts: printing the hive, editing the stored file as a
// registry editor would with the IDE closed, and the failure switch of the stand-in's calls.
#include "host/features/HostFeature.h"
#include "host/files/HiveStore.h"
#include "host/files/RegistryFile.h"
#include "host/script/ScriptRunner.h"
#include "platformhost/CurrentUserHive.h"
#include "platform/win32/RegistryHive.h"

namespace idehost {

namespace {

TRegistryCalls RegistryCallsArgument(const std::string& Word) {
  if (Word == "read") return {TRegistryCall::rcRead};
  if (Word == "write") return {TRegistryCall::rcWrite};
  if (Word == "all") return {TRegistryCall::rcRead, TRegistryCall::rcWrite};
  if (Word == "none") return {};
  throw EScriptUsage();
}

class TRegistryFeature : public THostFeature {
 public:
  explicit TRegistryFeature(TIDEFace& IDE) : ide_(IDE) {}
  ~TRegistryFeature() override { SetRegistryFailure({}); }

  void DefineCommands(TScriptRunner& Runner) override {
    Runner.Define("registry", "registry", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      // As a registry editor opened now, it shows what other processes saved.
      ide_.HiveStore().Opening();
      RefreshCurrentUserHive();
      ide_.Out() << RegistryText(ide_.Hive());
    });
    Runner.Define("regedit", "regedit KEY NAME VALUE (a string value in the stored hive, after 'shutdown')",
                  [this](const TScriptLine& line) { Regedit(line); });
    Runner.Define("registry-fault", "registry-fault read|write|all|none [SKIP] (later registry calls fail)",
                  [](const TScriptLine& line) {
                    const std::vector<std::string> words = line.Words();
                    if (words.empty() || words.size() > 2) throw EScriptUsage();
                    const int64_t skip =
                        words.size() == 2 ? IntegerArgument(words[1], "SKIP", 0, UINT32_MAX) : 0;
                    SetRegistryFailure(RegistryCallsArgument(words[0]), static_cast<uint32_t>(skip));
                  });
  }

 private:
  // The registry command shows a key under its root, as a registry editor does; a key written
  // either way is the same one.
  static String KeyBelowRoot(const TRegistryHive& Hive, String Key) {
    const String root = Hive.Root().Name();
    if (SameRegistryName(Key, root)) return {};
    if (Key.size() > root.size() && Key[root.size()] == u'\\' && SameRegistryName(Key.substr(0, root.size()), root))
      Key.erase(0, root.size() + 1);
    return Key;
  }

  // Why the registry would refuse the key or the value name; none when it would not.
  static std::optional<std::string> BeyondTheLimits(const String& Key, const String& Name) {
    const std::vector<String> names = SplitKeyPath(Key);
    if (names.size() > MaxKeyDepth)
      return "the key is " + std::to_string(names.size()) + " levels deep (the registry allows " +
             std::to_string(MaxKeyDepth) + ")";
    for (const String& keyName : names)
      if (keyName.size() > MaxKeyNameLength)
        return "a key name of " + std::to_string(keyName.size()) + " characters (the registry allows " +
               std::to_string(MaxKeyNameLength) + ")";
    if (Name.size() > MaxValueNameLength)
      return "a value name of " + std::to_string(Name.size()) + " characters (the registry allows " +
             std::to_string(MaxValueNameLength) + ")";
    return std::nullopt;
  }

  // As a registry editor does while the IDE is closed: the hive file itself is changed.
  void Regedit(const TScriptLine& Line) const {
    const auto [keyWord, afterKey] = SplitFirstWord(Line.Arguments);
    const auto [nameWord, valueWords] = SplitFirstWord(afterKey);
    if (keyWord.empty() || nameWord.empty()) throw EScriptUsage();
    const std::string value = RestArgument(valueWords, TEmptyArgument::eaAllowed);
    if (!ide_.HasShutDown()) throw EScriptError(u"regedit changes the stored hive: use it after 'shutdown'");
    const String key = KeyBelowRoot(ide_.Hive(), Utf8ToString(ArgumentText(keyWord)));
    const String name = Utf8ToString(ArgumentText(nameWord));
    if (const std::optional<std::string> why = BeyondTheLimits(key, name)) throw EScriptError(Utf8ToString(*why));
    const std::filesystem::path& file = ide_.RegistryFile();
    TRegistryFileForm form = TRegistryFileForm::rffUtf8;
    // By the hive's rule, as another host may be saving the same file.
    const TStoredEdit edit = idehost::EditStoredHive(file, form, [&](TRegistryHive& stored) {
      stored.CreateKey(key).SetValue({name, REG_SZ, StringValueData(Utf8ToString(value))});
    });
    if (edit.Read.Failed()) throw EScriptError(Utf8ToString(edit.Read.Reason + " (the file is left as it is)"));
    if (edit.FormChanged) ide_.Out() << "registry " << StringToUtf8(*edit.FormChanged) << '\n';
    // The key and name as the script wrote them, so that the record reads back as that line does.
    ide_.Out() << "regedit " << keyWord << ' ' << nameWord << " = " << QuoteArgument(value) << '\n';
  }

  TIDEFace& ide_;
};

}  // namespace

std::unique_ptr<THostFeature> MakeRegistryFeature(TIDEFace& IDE) {
  return std::make_unique<TRegistryFeature>(IDE);
}

}  // namespace idehost
