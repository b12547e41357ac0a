// The registry in idehost's scripts: printing the hive, editing the stored file as a
// registry editor would with the IDE closed, and the failure switch of the stand-in's calls.
#include "host/features/HostFeature.h"
#include "host/files/RegistryFile.h"
#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"
#include "hosting/CurrentUserHive.h"
#include "hosting/WholeFiles.h"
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
  explicit TRegistryFeature(TIDEHost& IDE) : ide_(IDE) {}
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
                  [this](const TScriptLine& line) { EditStoredHive(line); });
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
    if (SameText(Key, root)) return {};
    if (Key.size() > root.size() && Key[root.size()] == u'\\' && SameText(Key.substr(0, root.size()), root))
      Key.erase(0, root.size() + 1);
    return Key;
  }

  // As a registry editor does while the IDE is closed: the hive file itself is changed.
  void EditStoredHive(const TScriptLine& Line) const {
    const auto [keyWord, afterKey] = SplitFirstWord(Line.Arguments);
    const auto [nameWord, valueWords] = SplitFirstWord(afterKey);
    if (keyWord.empty() || nameWord.empty()) throw EScriptUsage();
    const std::string value = RestArgument(valueWords, TEmptyArgument::eaAllowed);
    if (!ide_.HasShutDown()) throw EScriptError(u"regedit changes the stored hive: use it after 'shutdown'");
    const std::filesystem::path& file = ide_.RegistryFile();
    std::error_code ignored;  // a folder that cannot be made fails the lock, which says why
    std::filesystem::create_directories(file.has_parent_path() ? file.parent_path() : ".", ignored);
    // Read and written under the lock, as another host may be saving the same file.
    const TFileLock lock(file);
    if (lock.Result().Failed()) throw EScriptError(Utf8ToString(file.string() + ": " + lock.Result().Reason));
    TRegistryHive hive;
    TRegistryFileForm form = TRegistryFileForm::rffUtf8;
    const TFileResult read = ReadRegistryFile(file, hive, &form);
    if (read.Failed()) throw EScriptError(Utf8ToString(read.Reason + " (the file is left as it is)"));
    hive.CreateKey(KeyBelowRoot(hive, Utf8ToString(ArgumentText(keyWord))))
        .SetValue({Utf8ToString(ArgumentText(nameWord)), REG_SZ, StringValueData(Utf8ToString(value))});
    if (const std::optional<String> why = SaveRegistryFile(hive, file, form))
      ide_.Out() << "registry " << StringToUtf8(*why) << '\n';
    // The key and name as the script wrote them, so that the record reads back as that line does.
    ide_.Out() << "regedit " << keyWord << ' ' << nameWord << " = " << QuoteArgument(value) << '\n';
  }

  TIDEHost& ide_;
};

}  // namespace

std::unique_ptr<THostFeature> MakeRegistryFeature(TIDEHost& IDE) {
  return std::make_unique<TRegistryFeature>(IDE);
}

}  // namespace idehost
