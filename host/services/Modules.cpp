/*
 * Keeps the ordered list of open modules and the current one among them. SetCurrentModule,
 * ReplaceModule and RemoveModule work together so that the current module is either empty or in
 * the list; new code that takes modules out must keep to that.
 */
#include "host/services/Modules.h"

#include <algorithm>

namespace idehost {

ComPtr<IOTAModule> TModuleServices::GetModule(int32_t Index) {
  if (Index < 0 || Index >= GetModuleCount()) return {};
  return modules_[static_cast<size_t>(Index)];
}

void TModuleServices::AddModule(ComPtr<IOTAModule> Module) {
  modules_.push_back(std::move(Module));
}

void TModuleServices::InsertModule(int32_t Index, ComPtr<IOTAModule> Module) {
  // With three modules, Index 9 becomes 3 and appends, while a negative one becomes 0.
  const auto index = static_cast<ptrdiff_t>(std::clamp(Index, 0, GetModuleCount()));
  modules_.insert(modules_.begin() + index, std::move(Module));
}

void TModuleServices::ReplaceModule(const ComPtr<IOTAModule>& Old, ComPtr<IOTAModule> Module) {
  const int32_t index = IndexOf(Old);
  if (index < 0) throw EInvalidOperation(u"The module " + Old->GetFileName() + u" is not open");
  // Has to come before the next statement, which moves Module away and would leave nothing to make
  // current.
  if (current_ == Old) current_ = Module;
  modules_[static_cast<size_t>(index)] = std::move(Module);
}

void TModuleServices::RemoveModule(const ComPtr<IOTAModule>& Module) {
  if (current_ == Module) current_.reset();
  // Removes each entry equal to Module; one that is not listed changes nothing.
  std::erase(modules_, Module);
}

int32_t TModuleServices::IndexOf(const ComPtr<IOTAModule>& Module) const {
  const auto it = std::find(modules_.begin(), modules_.end(), Module);
  return it == modules_.end() ? -1 : static_cast<int32_t>(it - modules_.begin());
}

void TModuleServices::SetCurrentModule(ComPtr<IOTAModule> Module) {
  if (Module && IndexOf(Module) < 0)
    throw EInvalidOperation(u"The module " + Module->GetFileName() + u" is not open");
  current_ = std::move(Module);
}

void TModuleServices::Clear() {
  current_.reset();
  modules_.clear();
}

}  // namespace idehost
