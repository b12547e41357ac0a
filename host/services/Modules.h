// The host's modules: files open in the IDE with their file editors, and the module
// services that list them and know the current one.
#pragma once

#include <vector>

#include "ide/ToolsAPI.h"

namespace idehost {

// A module seen through I, IOTAModule or one derived from it (a project, a project group).
template <class I>
requires std::is_base_of_v<IOTAModule, I>
class TModuleOf : public TInterfaced<I> {
 public:
  explicit TModuleOf(String FileName) : fileName_(std::move(FileName)) {}

  String GetFileName() override { return fileName_; }
  int32_t GetModuleFileCount() override { return static_cast<int32_t>(fileEditors_.size()); }
  ComPtr<IOTAEditor> GetModuleFileEditor(int32_t Index) override {  // empty when out of range
    if (Index < 0 || Index >= GetModuleFileCount()) return {};
    return fileEditors_[static_cast<size_t>(Index)];
  }

  void AddFileEditor(ComPtr<IOTAEditor> Editor) { fileEditors_.push_back(std::move(Editor)); }

 private:
  String fileName_;
  std::vector<ComPtr<IOTAEditor>> fileEditors_;
};

// A file open in the editor.
class TModule : public TModuleOf<IOTAModule> {
 public:
  using TModuleOf::TModuleOf;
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
  // Inserts a module before Index (past the end: appends); it does not become current.
  void InsertModule(int32_t Index, ComPtr<IOTAModule> Module);
  // Puts Module in Old's place, and makes it current if Old was.
  void ReplaceModule(const ComPtr<IOTAModule>& Old, ComPtr<IOTAModule> Module);
  // Takes Module out of the list; when it was current, none is current.
  void RemoveModule(const ComPtr<IOTAModule>& Module);
  // The module's index, or -1 when it is not in the list.
  int32_t IndexOf(const ComPtr<IOTAModule>& Module) const;
  // Module must be one of the list, or empty for none.
  void SetCurrentModule(ComPtr<IOTAModule> Module);
  // Drops every module, so their editors go.
  void Clear();

 private:
  std::vector<ComPtr<IOTAModule>> modules_;
  ComPtr<IOTAModule> current_;
};

}  // namespace idehost
