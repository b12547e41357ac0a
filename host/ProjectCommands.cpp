// Projects in idehost: the project of --project opens as the IDE starts, and scripts open,
// close and list them.
#include <filesystem>
#include <memory>

#include "host/HostFeature.h"
#include "host/IDE.h"
#include "host/Projects.h"
#include "host/ScriptRunner.h"
#include "platform/vcl/Forms.h"

namespace idehost {

namespace {

namespace fs = std::filesystem;

// Errors name files by their absolute paths; the transcript shows them as DisplayName does.
// A path starts the message or follows a quote.
std::string BelowWorkingFolder(std::string text) {
  // With the folder /work/, a message starting "/work/a.dproj: " becomes "a.dproj: ". The closing
  // separator keeps a sibling such as /work2 from matching.
  const std::string folder = (fs::current_path() / "").string();  // with its separator
  for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1))
    if (at == 0 || text[at - 1] == '"') text.erase(at, folder.size());
  return text;
}

// Holds at most one open project. Opening another closes the first, and a failed open leaves none,
// so project_ is tested before it is used.
class TProjectCommands : public THostFeature {
 public:
  explicit TProjectCommands(TIDEHost& IDE) : ide_(IDE) {}

  void Starting() override {
    if (ide_.Settings().ProjectFile.empty()) return;
    // What is no project error (the system's own) is shown as the IDE shows any error.
    if (!Application->HandleErrorsOf(
            nullptr, [&] { OpenProject(ide_.Settings().ProjectFile, ide_.Settings().Config); }))
      ide_.SetFailed();
  }

  void DefineCommands(TScriptRunner& Runner) override {
    Runner.Define("project", "project PATH [CONFIG]", [this](const TScriptLine& line) {
      const auto words = line.Words();
      if (words.empty() || words.size() > 2) throw EScriptUsage();
      // Without a second word the configuration is empty, which lets the project's own default
      // decide.
      OpenProject(words[0], words.size() == 2 ? words[1] : std::string());
    });
    Runner.Define("close-project", "close-project", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      if (!project_) throw EScriptError(u"no project is open");
      CloseProject();
    });
    Runner.Define("modules", "modules", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      PrintModules();
    });
  }

 private:
  void OpenProject(const std::string& Path, const std::string& Config) {
    // The old project is closed before the new one is read, so it does not come back if loading
    // fails.
    if (project_) CloseProject();
    try {
      const TProjectData data = LoadProject(fs::absolute(Path).lexically_normal(), Utf8ToString(Config));
      project_ = std::make_unique<TOpenProject>(ide_.Editor(), data);
    } catch (const Exception& error) {
      // A project error marks the run as failed and is reported here; it does not leave this
      // method, so the calling command ends normally. Other exception types pass through.
      ide_.SetFailed();
      ide_.ReportError(error, BelowWorkingFolder);
      return;
    }
    const TProjectData& data = project_->Data();
    ide_.Out() << "project " << ide_.DisplayName(project_->Project()->GetFileName())
               << " main=" << ide_.DisplayName(project_->MainSource()->GetFileName());
    // Left out for projects that have no configuration, such as a bare source file.
    if (!data.Config.empty()) ide_.Out() << " config=" << StringToUtf8(data.Config);
    ide_.Out() << " units=" << data.Units.size() << '\n';
    for (const TMissingUnit& unit : project_->MissingUnits())
      ide_.Out() << "project unit " << StringToUtf8(unit.Include)
                 << " left out: " << ide_.DisplayName(unit.FileName) << " cannot be read\n";
  }

  void CloseProject() {
    // The name is taken first, because project_ no longer exists when the line is printed.
    const std::string name = ide_.DisplayName(project_->Project()->GetFileName());
    project_.reset();
    ide_.Out() << "project " << name << " closed\n";
  }

  void PrintModules() {
    TModuleServices& modules = ide_.Editor().Modules();
    for (int32_t index = 0; index < modules.GetModuleCount(); ++index) {
      const ComPtr<IOTAModule> module = modules.GetModule(index);
      // The output counts modules from 1, while GetModule counts from 0.
      ide_.Out() << "module " << index + 1 << ' ' << KindOf(module) << ' '
                 << ide_.DisplayName(module->GetFileName())
                 << (module == modules.CurrentModule() ? " current" : "") << '\n';
    }
  }

  const char* KindOf(const ComPtr<IOTAModule>& Module) const {
    // Groups and projects are told by their interfaces, a unit only by belonging to the open
    // project. With no project open, other modules are listed as "file".
    if (Supports<IOTAProjectGroup>(Module)) return "group";
    if (Supports<IOTAProject>(Module)) return "project";
    if (project_ && project_->IsUnit(Module)) return "unit";
    return "file";
  }

  TIDEHost& ide_;
  std::unique_ptr<TOpenProject> project_;
};

// The initializer registers the feature; the constant itself only gives it a place to run.
const bool Registered = RegisterHostFeature<TProjectCommands>("projects");

}  // namespace

}  // namespace idehost
