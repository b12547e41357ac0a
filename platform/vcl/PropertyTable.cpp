/*
 * Keeps a table of named setters for each class and looks a name up from the class towards its
 * ancestors, so a descendant's entry hides an inherited one.
 */
#include "platform/vcl/PropertyTable.h"

#include <map>

void TPropertyTable::Add(const String& Name, TPropertySetter Setter) {
  entries_.emplace_back(Name, std::move(Setter));
}

const TPropertySetter* TPropertyTable::Find(const String& Name) const {
  for (const auto& [name, setter] : entries_)
    if (SameText(name, Name)) return &setter;
  return nullptr;
}

namespace {

// Built on first call, because other files register their tables from static initialisers, whose
// order across files is unspecified.
std::map<TClass, TPropertyTable>& Tables() {
  static std::map<TClass, TPropertyTable> tables;
  return tables;
}

}  // namespace

void RegisterProperties(TClass Class, TPropertyTable Table) {
  Tables()[Class] = std::move(Table);
}

const TPropertySetter* FindProperty(TClass Class, const String& Name) {
  for (TClass cls = Class; cls; cls = cls->Parent) {
    const auto it = Tables().find(cls);
    if (it == Tables().end()) continue;
    if (const TPropertySetter* setter = it->second.Find(Name)) return setter;
  }
  return nullptr;
}
