// Projects in the host's IDE: the project group, the project itself (a module over its main
// source, with its options) and its units, opened into the module list as the IDE does.
#pragma once

#include <vector>

#include "host/services/ServicesCore.h"
#include "host/files/ProjectLoader.h"

namespace idehost {

struct TIDEProjectOption {
  String Name;
  TTypeKind Kind;
  Variant Value;
};

// The options as the IDE's project options report them: the debug-DCU switch DCC_DebugDCUs
// under the name "LinkDebugVcl", which the IDE always lists (False when the project does not
// set it).
std::vector<TIDEProjectOption> IDEProjectOptions(const TProjectData& Project);

class TProjectOptions : public TInterfaced<IOTAProjectOptions> {
 public:
  explicit TProjectOptions(std::vector<TIDEProjectOption> Options) : options_(std::move(Options)) {}

  TOTAOptionNameArray GetOptionNames() override;
  Variant Values(const String& Name) override;  // letter case ignored; Empty for an unknown name

  // The names Values was asked for, in order.
  const std::vector<String>& ValueRequests() const { return valueRequests_; }
  void ClearValueRequests() { valueRequests_.clear(); }

 private:
  std::vector<TIDEProjectOption> options_;
  std::vector<String> valueRequests_;
};

class TProject : public TModuleOf<IOTAProject> {
 public:
  TProject(String FileName, ComPtr<IOTAProjectOptions> Options)
      : TModuleOf(std::move(FileName)), options_(std::move(Options)) {}

  ComPtr<IOTAProjectOptions> ProjectOptions() override { return options_; }

 private:
  ComPtr<IOTAProjectOptions> options_;
};

class TProjectGroup : public TModuleOf<IOTAProjectGroup> {
 public:
  TProjectGroup(String FileName, ComPtr<IOTAProject> Active)
      : TModuleOf(std::move(FileName)), active_(std::move(Active)) {}

  ComPtr<IOTAProject> ActiveProject() override { return active_; }
  void SetActiveProject(ComPtr<IOTAProject> Project) { active_ = std::move(Project); }  // empty for none

 private:
  ComPtr<IOTAProject> active_;
};

// A unit the project names whose file could not be read.
struct TMissingUnit {
  String Include;  // as the project names it
  String FileName;
};

// A project open in the services core, from its construction until its destruction closes it.
// The services core must outlive it.
class TOpenProject {
 public:
  // Puts the group first in the module list, then the project, whose source editor is the main
  // source's buffer (the one an Open of that file shows), then a module for each unit not open
  // yet. A unit that cannot be read is left out and listed in MissingUnits. EFOpenError when
  // the main source cannot be read, before anything opens; any other error closes what opened.
  TOpenProject(TServicesCore& Services, const TProjectData& Data);
  // Takes the project's modules out of the list; files the user opened stay open.
  ~TOpenProject();
  TOpenProject(const TOpenProject&) = delete;
  TOpenProject& operator=(const TOpenProject&) = delete;

  const TProjectData& Data() const { return data_; }
  const ComPtr<TProjectGroup>& Group() const { return group_; }
  const ComPtr<TProject>& Project() const { return project_; }
  const ComPtr<TEditBuffer>& MainSource() const { return mainSource_; }
  const std::vector<TMissingUnit>& MissingUnits() const { return missingUnits_; }
  // True for the module of a unit the project names.
  bool IsUnit(const ComPtr<IOTAModule>& Module) const;

 private:
  struct TUnitModule {
    String FileName;
    ComPtr<IOTAModule> Module;
  };
  void OpenModules();
  // Gives true when it added a module, before Index.
  bool OpenUnit(const TProjectUnit& Unit, int32_t Index);
  void CloseModules();

  TServicesCore& services_;
  TProjectData data_;
  ComPtr<TEditBuffer> mainSource_;
  ComPtr<TProject> project_;
  ComPtr<TProjectGroup> group_;
  std::vector<TUnitModule> units_;
  std::vector<TMissingUnit> missingUnits_;
};

// The host records every read of a buffer and every option a project was asked for, for its
// tests; a long run lets go of them, so that what stays allocated is what the plug-in kept.
void ClearRecords(const TServicesCore& Services);

}  // namespace idehost
