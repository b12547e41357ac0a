#include "platform/win32/RegistryHive.h"

#include <algorithm>

TRegistryKey* TRegistryKey::FindSubKey(const String& Name) const {
  auto it = std::find_if(subKeys_.begin(), subKeys_.end(), [&](const std::unique_ptr<TRegistryKey>& key) {
    return SameRegistryName(key->Name(), Name);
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
                         [&](const TRegistryValue& value) { return SameRegistryName(value.Name, Name); });
  return it == values_.end() ? nullptr : &*it;
}

void TRegistryKey::SetValue(TRegistryValue Value) {
  auto it = std::find_if(values_.begin(), values_.end(),
                         [&](const TRegistryValue& value) { return SameRegistryName(value.Name, Value.Name); });
  if (it == values_.end()) {
    values_.push_back(std::move(Value));
    return;
  }
  // An existing value keeps the letter case it was first written with.
  it->Type = Value.Type;
  it->Data = std::move(Value.Data);
}

bool TRegistryKey::DeleteValue(const String& Name) {
  return std::erase_if(values_, [&](const TRegistryValue& value) { return SameRegistryName(value.Name, Name); }) > 0;
}

std::unique_ptr<TRegistryKey> TRegistryKey::DetachSubKey(const String& Name) {
  auto it = std::find_if(subKeys_.begin(), subKeys_.end(), [&](const std::unique_ptr<TRegistryKey>& key) {
    return SameRegistryName(key->Name(), Name);
  });
  if (it == subKeys_.end()) return nullptr;
  std::unique_ptr<TRegistryKey> key = std::move(*it);
  subKeys_.erase(it);
  key->MarkDeleted();
  return key;
}

void TRegistryKey::MarkDeleted() {
  deleted_ = true;
  for (const auto& subKey : subKeys_) subKey->MarkDeleted();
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

bool TRegistryHive::DeleteKey(const String& Path) {
  std::vector<String> names = SplitKeyPath(Path);
  if (names.empty()) return false;
  const String name = names.back();
  names.pop_back();
  TRegistryKey* parent = &root_;
  for (const String& step : names)
    if (!(parent = parent->FindSubKey(step))) return false;
  std::unique_ptr<TRegistryKey> key = parent->DetachSubKey(name);
  if (!key) return false;
  deleted_.push_back(std::move(key));
  return true;
}
