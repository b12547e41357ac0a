/*
 * Holds registry keys as a tree and finds them by splitting a path into names and descending from
 * the root one name at a time. Adding goes through a search that ignores letter case, so a key
 * gets no two subkeys or values whose names differ just in case. Searches are linear and creation
 * order is kept.
 */
#include "platform/win32/RegistryHive.h"

#include <algorithm>

TRegistryKey* TRegistryKey::FindSubKey(const String& Name) const {
  auto it = std::find_if(subKeys_.begin(), subKeys_.end(), [&](const std::unique_ptr<TRegistryKey>& key) {
    return SameText(key->Name(), Name);
  });
  return it == subKeys_.end() ? nullptr : it->get();
}

TRegistryKey& TRegistryKey::CreateSubKey(const String& Name) {
  if (TRegistryKey* existing = FindSubKey(Name)) return *existing;
  // Each key is allocated on its own, so references to it survive when the vector grows.
  return *subKeys_.emplace_back(std::make_unique<TRegistryKey>(Name));
}

const TRegistryValue* TRegistryKey::FindValue(const String& Name) const {
  auto it = std::find_if(values_.begin(), values_.end(),
                         [&](const TRegistryValue& value) { return SameText(value.Name, Name); });
  // Points into the vector, so a SetValue that adds a value may invalidate it.
  return it == values_.end() ? nullptr : &*it;
}

void TRegistryKey::SetValue(TRegistryValue Value) {
  auto it = std::find_if(values_.begin(), values_.end(),
                         [&](const TRegistryValue& value) { return SameText(value.Name, Value.Name); });
  if (it == values_.end()) {
    values_.push_back(std::move(Value));
    return;
  }
  // An existing value keeps the letter case it was first written with.
  it->Type = Value.Type;
  it->Data = std::move(Value.Data);
}

std::vector<String> SplitKeyPath(const String& Path) {
  std::vector<String> names;
  size_t start = 0;
  // A doubled backslash between A and B gives an empty range at start = 2, which is skipped,
  // leaving A and B.
  while (start <= Path.size()) {
    size_t end = Path.find(u'\\', start);
    if (end == String::npos) end = Path.size();
    if (end > start) names.push_back(Path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// An empty path gives the root itself.
TRegistryKey* TRegistryHive::FindKey(const String& Path) const {
  const TRegistryKey* key = &root_;
  for (const String& name : SplitKeyPath(Path)) {
    key = key->FindSubKey(name);
    if (!key) return nullptr;
  }
  return const_cast<TRegistryKey*>(key);
}

TRegistryKey& TRegistryHive::CreateKey(const String& Path) {
  TRegistryKey* key = &root_;
  for (const String& name : SplitKeyPath(Path)) key = &key->CreateSubKey(name);
  return *key;
}
