// Projects in idehost: the project of --project opens as the IDE starts, and scripts open,
// close and list them.
#include <filesystem>
#include <memory>

#include "host/features/HostFeature.h"
#include "host/files/Utf8Path.h"
#include "host/script/ScriptRunner.h"
#include "host/services/Projects.h"
#include "platform/vcl/Forms.h"

namespace idehost {

namespace {

namespace fs = std::filesystem;

struct TProjectArguments {
  std::string Path, Config, Platform;
};

// A path may hold blanks, unquoted: the whole argument is the path when it names a file, else
// the text before its last word, else the text before its last two words; when none names a
// file the last word is the configuration. Each may be quoted.
TProjectArguments ProjectArguments(const std::string& Arguments) {
  std::error_code error;
  const auto names = [&](const std::string& path) { return fs::is_regular_file(Utf8Path(ArgumentText(path)), error); };
  if (names(Arguments)) return {ArgumentText(Arguments), {}, {}};
  const auto [beforeLast, last] = SplitLastWord(Arguments);
  const auto [path, config] = SplitLastWord(beforeLast);
  if (!names(beforeLast) && !config.empty() && names(path)) {
    // An empty CONFIG stands for the project's own; an empty PLATFORM is none.
    if (ArgumentText(last).empty()) throw EScriptUsage();
    return {ArgumentText(path), ArgumentText(config), ArgumentText(last)};
  }
  return {ArgumentText(beforeLast), ArgumentText(last), {}};
}

class TProjectsFeature : public THostFeature {
 public:
  explicit TProjectsFeature(TIDEFace& IDE) : ide_(IDE) {}

  void Starting() override {
    if (ide_.Settings().ProjectFile.empty()) return;
    // What is no project error (the system's own) is shown as the IDE shows any error.
    if (!Application->HandleErrorsOf(
            nullptr, [&] {
              OpenProject({ide_.Settings().ProjectFile, ide_.Settings().Config, ide_.Settings().Platform});
            }))
      ide_.Status().Fail();
  }

  void DefineCommands(TScriptRunner& Runner) override {
    // Which words are the path depends on the files there are: the handler parts them.
    Runner.Define(TCommand("project").Rest("PATH [CONFIG [PLATFORM]]").Remark("CONFIG \"\": the project's own"),
                  [this](const TArguments& arguments) {
                    const TProjectArguments project = ProjectArguments(arguments.Written(0));
                    if (project.Path.empty()) throw EScriptUsage();
                    OpenProject(project);
                  });
    Runner.Define(TCommand("close-project"), [this](const TArguments&) {
      if (!project_) throw EScriptError(u"no project is open");
      CloseProject();
    });
    Runner.Define(TCommand("modules"), [this](const TArguments&) {
      PrintModules();
    });
  }

 private:
  void OpenProject(const TProjectArguments& Project) {
    if (project_) CloseProject();
    try {
      const TProjectData data = LoadProject(fs::absolute(Utf8Path(Project.Path)).lexically_normal(),
                                            Utf8ToString(Project.Config), Utf8ToString(Project.Platform));
      project_ = std::make_unique<TOpenProject>(ide_.Services(), data);
    } catch (const Exception& error) {
      ide_.Status().Fail();
      ide_.ReportError(error, BelowWorkingFolder);
      return;
    }
    const TProjectData& data = project_->Data();
    ide_.Out() << "project " << ide_.DisplayName(project_->Project()->GetFileName())
               << " main=" << ide_.DisplayName(project_->MainSource()->GetFileName());
    if (!data.Config.empty()) ide_.Out() << " config=" << ScriptWord(StringToUtf8(data.Config));
    if (!data.Platform.empty()) ide_.Out() << " platform=" << ScriptWord(StringToUtf8(data.Platform));
    ide_.Out() << " units=" << data.Units.size() << '\n';
    for (const TMissingUnit& unit : project_->MissingUnits())
      ide_.Out() << "project unit " << EscapeControls(StringToUtf8(unit.Include))
                 << " left out: " << ide_.DisplayName(unit.FileName) << " cannot be read\n";
  }

  void CloseProject() {
    const std::string name = ide_.DisplayName(project_->Project()->GetFileName());
    project_.reset();
    ide_.Out() << "project " << name << " closed\n";
  }

  void PrintModules() {
    TModuleServices& modules = ide_.Services().Modules();
    for (int32_t index = 0; index < modules.GetModuleCount(); ++index) {
      const ComPtr<IOTAModule> module = modules.GetModule(index);
      ide_.Out() << "module " << index + 1 << ' ' << KindOf(module) << ' '
                 << ide_.DisplayName(module->GetFileName())
                 << (module == modules.CurrentModule() ? " current" : "") << '\n';
    }
  }

  const char* KindOf(const ComPtr<IOTAModule>& Module) const {
    if (Supports<IOTAProjectGroup>(Module)) return "group";
    if (Supports<IOTAProject>(Module)) return "project";
    if (project_ && project_->IsUnit(Module)) return "unit";
    return "file";
  }

  TIDEFace& ide_;
  std::unique_ptr<TOpenProject> project_;
};

}  // namespace

std::unique_ptr<THostFeature> MakeProjectsFeature(TIDEFace& IDE) {
  return std::make_unique<TProjectsFeature>(IDE);
}

}  // namespace idehost
