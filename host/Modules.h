// The host's modules: files open in the IDE with their file editors, and the module
// services that list them and know the current one.
#pragma once

#include <vector>

#include "ide/ToolsAPI.h"

namespace idehost {

class TModule : public TInterfaced<IOTAModule> {
 public:
  explicit TModule(String FileName) : fileName_(std::move(FileName)) {}

  String GetFileName() override { return fileName_; }
  int32_t GetModuleFileCount() override { return static_cast<int32_t>(fileEditors_.size()); }
  ComPtr<IOTAEditor> GetModuleFileEditor(int32_t Index) override;  // empty when out of range

  void AddFileEditor(ComPtr<IOTAEditor> Editor) { fileEditors_.push_back(std::move(Editor)); }

 private:
  String fileName_;
  std::vector<ComPtr<IOTAEditor>> fileEditors_;
};

// A file editor that is no source editor, such as a form's designer.
class TFormEditor : public TInterfaced<IOTAEditor> {
 public:
  explicit TFormEditor(String FileName) : fileName_(std::move(FileName)) {}
  String GetFileName() override { return fileName_; }

 private:
  String fileName_;
};

class TModuleServices : public TInterfaced<IOTAModuleServices> {
 public:
  ComPtr<IOTAModule> CurrentModule() override { return current_; }
  int32_t GetModuleCount() override { return static_cast<int32_t>(modules_.size()); }
  ComPtr<IOTAModule> GetModule(int32_t Index) override;  // empty when out of range

  // Appends a module; it does not become current.
  void AddModule(ComPtr<IOTAModule> Module);
  // Module must be one of the list, or empty for none.
  void SetCurrentModule(ComPtr<IOTAModule> Module);
  // The module of that file name (letter case ignored), or empty.
  ComPtr<IOTAModule> FindModule(const String& FileName) const;
  // Drops every module, so their editors go.
  void Clear();

 private:
  std::vector<ComPtr<IOTAModule>> modules_;
  ComPtr<IOTAModule> current_;
};

}  // namespace idehost
