/*
 * Keeps the list of open modules and the current one, which must come from that list: callers add
 * a module first and select it after.
 */
#include "host/Modules.h"

#include <algorithm>

namespace idehost {

ComPtr<IOTAEditor> TModule::GetModuleFileEditor(int32_t Index) {
  if (Index < 0 || Index >= GetModuleFileCount()) return {};
  return fileEditors_[static_cast<size_t>(Index)];
}

ComPtr<IOTAModule> TModuleServices::GetModule(int32_t Index) {
  if (Index < 0 || Index >= GetModuleCount()) return {};
  return modules_[static_cast<size_t>(Index)];
}

void TModuleServices::AddModule(ComPtr<IOTAModule> Module) {
  modules_.push_back(std::move(Module));
}

void TModuleServices::SetCurrentModule(ComPtr<IOTAModule> Module) {
  // An empty Module skips the search and leaves no module current. A refused module changes
  // nothing, since the throw comes before the assignment.
  if (Module && std::find(modules_.begin(), modules_.end(), Module) == modules_.end())
    throw EInvalidOperation(u"The module " + Module->GetFileName() + u" is not open");
  current_ = std::move(Module);
}

ComPtr<IOTAModule> TModuleServices::FindModule(const String& FileName) const {
  auto it = std::find_if(modules_.begin(), modules_.end(), [&](const ComPtr<IOTAModule>& module) {
    return SameText(module->GetFileName(), FileName);
  });
  return it == modules_.end() ? ComPtr<IOTAModule>() : *it;
}

void TModuleServices::Clear() {
  current_.reset();
  modules_.clear();
}

}  // namespace idehost
