/*
 * Opens a project into the module list and takes it out again. Construction loads the main source,
 * builds the project with its options and the group around it, then lists group, project and units
 * in that order. Closing goes by the units recorded on the way, and it also serves a construction
 * that fails halfway.
 */
#include "host/services/Projects.h"

#include <algorithm>

namespace idehost {

namespace {

namespace fs = std::filesystem;

String FileNameOf(const fs::path& path) {
  // Absolute and normalised, so that "src/../A.pas" and "A.pas" give the same name when open files
  // are looked up by it.
  return Utf8ToString(fs::absolute(path).lexically_normal().string());
}

// A project opened on its own sits in the IDE's default group, which has no file yet.
String DefaultGroupFileName(const fs::path& projectFile) {
  return FileNameOf(projectFile.parent_path() / "ProjectGroup1.groupproj");
}

TTypeKind KindOf(const Variant& value) {
  switch (value.VarType()) {
    case TVarType::varBoolean:
      // Boolean is an enumeration type in Delphi's type information.
      return TTypeKind::tkEnumeration;
    case TVarType::varInteger:
      return TTypeKind::tkInteger;
    case TVarType::varDouble:
      return TTypeKind::tkFloat;
    default:
      return TTypeKind::tkUString;
  }
}

}  // namespace

std::vector<TIDEProjectOption> IDEProjectOptions(const TProjectData& Project) {
  std::vector<TIDEProjectOption> options;
  // Tells whether the loop met the switch, so that the default is added only when the project has
  // none.
  bool listsDebugDCUs = false;
  for (const TProjectOption& option : Project.Options) {
    const bool debugDCUs = SameText(option.Name, u"DCC_DebugDCUs");
    listsDebugDCUs |= debugDCUs;
    options.push_back(
        {debugDCUs ? String(u"LinkDebugVcl") : option.Name, KindOf(option.Value), option.Value});
  }
  if (!listsDebugDCUs) options.push_back({u"LinkDebugVcl", TTypeKind::tkEnumeration, Variant(false)});
  return options;
}

TOTAOptionNameArray TProjectOptions::GetOptionNames() {
  TOTAOptionNameArray names;
  for (const TIDEProjectOption& option : options_) names.push_back({option.Name, option.Kind});
  return names;
}

Variant TProjectOptions::Values(const String& Name) {
  // Recorded before the lookup, so names that are not found are listed too.
  valueRequests_.push_back(Name);
  const auto option = std::find_if(options_.begin(), options_.end(), [&](const TIDEProjectOption& known) {
    return SameText(known.Name, Name);
  });
  return option == options_.end() ? Variant() : option->Value;
}

// Members are initialised in the order the class declares them: data_ before project_, which reads
// it, and project_ before group_, which takes it.
TOpenProject::TOpenProject(TServicesCore& Services, const TProjectData& Data)
    : services_(Services),
      data_(Data),
      mainSource_(Services.LoadBuffer(FileNameOf(Data.MainSource))),
      project_(new TProject(FileNameOf(data_.ProjectFile),
                            ComPtr<TProjectOptions>(new TProjectOptions(IDEProjectOptions(data_))))),
      group_(new TProjectGroup(DefaultGroupFileName(data_.ProjectFile), project_)) {
  project_->AddFileEditor(mainSource_);
  // No destructor runs for a constructor that throws: what opened so far closes here.
  try {
    OpenModules();
  } catch (...) {
    CloseModules();
    throw;
  }
}

void TOpenProject::OpenModules() {
  services_.Modules().InsertModule(0, group_);
  services_.ShowInModule(mainSource_, project_, 1);
  // The group holds index 0 and the project 1. The index moves on only for a module that was
  // added: if the second of three units is open already, the first goes to 2 and the third to 3.
  int32_t index = 2;
  for (const TProjectUnit& unit : data_.Units)
    if (OpenUnit(unit, index)) ++index;
}

bool TOpenProject::OpenUnit(const TProjectUnit& Unit, int32_t Index) {
  const String fileName = FileNameOf(Unit.File);
  if (ComPtr<IOTAModule> open = services_.FileModule(fileName)) {
    // Recorded although nothing was added, so that IsUnit knows it; this also covers a unit the
    // project names twice.
    units_.push_back({fileName, std::move(open)});
    return false;
  }
  ComPtr<TEditBuffer> buffer;
  try {
    buffer = services_.LoadBuffer(fileName);
  } catch (const EFOpenError&) {
    missingUnits_.push_back({Unit.Include, fileName});
    return false;
  }
  ComPtr<TModule> module(new TModule(fileName));
  module->AddFileEditor(buffer);
  if (!Unit.Form.empty())
    module->AddFileEditor(
        ComPtr<IOTAEditor>(new TFormEditor(FileNameOf(fs::path(Unit.File).replace_extension(".dfm")))));
  services_.ShowInModule(buffer, module, Index);
  units_.push_back({fileName, std::move(module)});
  return true;
}

TOpenProject::~TOpenProject() {
  CloseModules();
}

// Runs after a failed opening too, so CloseModule may be given a project or group that never
// reached the list.
void TOpenProject::CloseModules() {
  for (const TUnitModule& unit : units_)
    if (!services_.OpenedByUser(unit.FileName)) services_.CloseModule(unit.Module);
  services_.CloseModule(project_);
  services_.CloseModule(group_);
}

bool TOpenProject::IsUnit(const ComPtr<IOTAModule>& Module) const {
  return std::any_of(units_.begin(), units_.end(),
                     [&](const TUnitModule& unit) { return unit.Module == Module; });
}

// Reaches only what the listed modules hold. The casts pass over form designers and other editors
// that are no TEditBuffer.
void ClearRecords(const TServicesCore& Services) {
  TModuleServices& modules = Services.Modules();
  for (int32_t m = 0; m < modules.GetModuleCount(); ++m) {
    const ComPtr<IOTAModule> module = modules.GetModule(m);
    for (int32_t e = 0; e < module->GetModuleFileCount(); ++e)
      if (auto* buffer = dynamic_cast<TEditBuffer*>(module->GetModuleFileEditor(e).get()))
        buffer->ClearReadRequests();
    if (const ComPtr<IOTAProject> project = Supports<IOTAProject>(module))
      if (auto* options = dynamic_cast<TProjectOptions*>(project->ProjectOptions().get()))
        options->ClearValueRequests();
  }
}

}  // namespace idehost
