// The current user's registry as a tree of keys holding typed values, which the host owns
// and keeps in its file. Off Windows the tree the host binds is the registry's stand-in: the
// Win32 registry calls work on it. On Windows the calls are the real ones, and the host
// copies the tree into the user's registry while it is bound.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/win32/Windows.h"

struct TRegistryValue {
  String Name;  // as written, letter case kept
  DWORD Type = REG_NONE;
  std::vector<BYTE> Data;
};

class TRegistryKey {
 public:
  explicit TRegistryKey(String Name) : name_(std::move(Name)) {}
  const String& Name() const { return name_; }

  // Names compare without regard to letter case, as the registry's do.
  TRegistryKey* FindSubKey(const String& Name) const;
  TRegistryKey& CreateSubKey(const String& Name);
  const TRegistryValue* FindValue(const String& Name) const;
  void SetValue(TRegistryValue Value);

  // In the order they were created.
  const std::vector<std::unique_ptr<TRegistryKey>>& SubKeys() const { return subKeys_; }
  const std::vector<TRegistryValue>& Values() const { return values_; }

 private:
  String name_;
  std::vector<std::unique_ptr<TRegistryKey>> subKeys_;
  std::vector<TRegistryValue> values_;
};

class TRegistryHive {
 public:
  TRegistryKey& Root() { return root_; }
  const TRegistryKey& Root() const { return root_; }
  // The key at a backslash-separated path below the root, or null.
  TRegistryKey* FindKey(const String& Path) const;
  // The key at that path, created with any keys missing on the way.
  TRegistryKey& CreateKey(const String& Path);

 private:
  TRegistryKey root_{u"HKEY_CURRENT_USER"};
};

// The names of a backslash-separated key path; empty names (doubled, leading or trailing
// backslashes) are skipped.
std::vector<String> SplitKeyPath(const String& Path);
