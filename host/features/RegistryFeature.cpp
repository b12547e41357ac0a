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
  return {};  // none
}

class TRegistryFeature : public THostFeature {
 public:
  TRegistryFeature(TIDEFace& IDE, const TRegistryParts& Registry) : ide_(IDE), registry_(Registry) {}
  ~TRegistryFeature() override { SetRegistryFailure({}); }

  void DefineCommands(TScriptRunner& Runner) override {
    Runner.Define(TCommand("registry"), [this](const TArguments&) {
      // As a registry editor opened now, it shows what other processes saved.
      registry_.Store.Opening();
      RefreshCurrentUserHive();
      ide_.Out() << RegistryText(registry_.Hive);
    });
    Runner.Define(TCommand("regedit")
                      .Word("KEY", TEmptyArgument::eaAllowed)
                      .Word("NAME", TEmptyArgument::eaAllowed)
                      .Rest("VALUE", TEmptyArgument::eaAllowed)
                      .Remark("a string value in the stored hive, after 'shutdown'"),
                  [this](const TArguments& arguments) { Regedit(arguments); });
    Runner.Define(TCommand("registry-fault")
                      .Choice({"read", "write", "all", "none"})
                      .Optional()
                      .Integer("SKIP", 0, UINT32_MAX)
                      .Remark("later registry calls fail"),
                  [](const TArguments& arguments) {
                    const int64_t skip = arguments.Has(1) ? arguments.Integer(1) : 0;
                    SetRegistryFailure(RegistryCallsArgument(arguments.Word(0)), static_cast<uint32_t>(skip));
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
  void Regedit(const TArguments& Arguments) const {
    const std::string &keyWord = Arguments.Written(0), &nameWord = Arguments.Written(1), &value = Arguments.Word(2);
    if (!ide_.HasShutDown()) throw EScriptError(u"regedit changes the stored hive: use it after 'shutdown'");
    const String key = KeyBelowRoot(registry_.Hive, Arguments.Text(0));
    const String name = Arguments.Text(1);
    if (const std::optional<std::string> why = BeyondTheLimits(key, name)) throw EScriptError(Utf8ToString(*why));
    const std::filesystem::path& file = registry_.File;
    TRegistryFileForm form = TRegistryFileForm::rffUtf8;
    const auto set = [&](TRegistryHive& stored) {
      stored.CreateKey(key).SetValue({name, REG_SZ, StringValueData(Utf8ToString(value))});
    };
    const auto notify = [this](const String& notice) { ide_.Out() << "registry " << StringToUtf8(notice) << '\n'; };
    // By the hive's rule, as another host may be saving the same file.
    try {
      idehost::EditStoredHive(file, form, set, notify);
    } catch (const EMalformedInput& damage) {
      throw EScriptError(damage.Message() + u" (the file is left as it is)");
    } catch (const EFileSystemError& refusal) {
      throw EScriptError(refusal.Message() + u" (the file is left as it is)");
    }
    // The key and name as the script wrote them, so that the record reads back as that line does.
    ide_.Out() << "regedit " << keyWord << ' ' << nameWord << " = " << QuoteArgument(value) << '\n';
  }

  TIDEFace& ide_;
  TRegistryParts registry_;
};

}  // namespace

std::unique_ptr<THostFeature> MakeRegistryFeature(TIDEFace& IDE, const TRegistryParts& Registry) {
  return std::make_unique<TRegistryFeature>(IDE, Registry);
}

}  // namespace idehost
