// The current user's registry as a tree of keys holding typed values, which the host owns
// and keeps in its file. Off Windows the tree the host binds is the registry's stand-in: the
// Win32 registry calls work on it. On Windows the calls are the real ones, and the host
// copies the tree into the user's registry while it is bound.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/winapi/Windows.h"

// The registry's limits: a value name of 16,383 characters, a key name of 255, and keys 512
// levels deep below the root.
constexpr size_t MaxValueNameLength = 16383;
constexpr size_t MaxKeyNameLength = 255;
constexpr size_t MaxKeyDepth = 512;

// Names compare without letter case over Unicode's simple upper case, unit by unit.
char16_t RegistryUpperCase(char16_t Unit);
bool SameRegistryName(std::u16string_view A, std::u16string_view B);

struct TRegistryValue {
  String Name;  // as written, letter case kept
  DWORD Type = REG_NONE;
  std::vector<BYTE> Data;
};

class TRegistryKey {
 public:
  explicit TRegistryKey(String Name) : name_(std::move(Name)) {}
  const String& Name() const { return name_; }

  // Names compare as SameRegistryName does.
  TRegistryKey* FindSubKey(const String& Name) const;
  TRegistryKey& CreateSubKey(const String& Name);
  const TRegistryValue* FindValue(const String& Name) const;
  void SetValue(TRegistryValue Value);
  // True when there was such a value.
  bool DeleteValue(const String& Name);
  // Detaches the subkey and everything below it, marked deleted; the caller keeps it alive
  // while handles may still name it. Null when there is none.
  std::unique_ptr<TRegistryKey> DetachSubKey(const String& Name);
  // A key detached from its hive, which handles opened on it no longer reach.
  bool Deleted() const { return deleted_; }

  // In the order they were created.
  const std::vector<std::unique_ptr<TRegistryKey>>& SubKeys() const { return subKeys_; }
  const std::vector<TRegistryValue>& Values() const { return values_; }

 private:
  void MarkDeleted();

  String name_;
  bool deleted_ = false;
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
  // Deletes the key at that path with everything below it (not the root); true when there was
  // one. The key's memory lives as long as the hive, as handles may still name it.
  bool DeleteKey(const String& Path);

 private:
  TRegistryKey root_{u"HKEY_CURRENT_USER"};
  std::vector<std::unique_ptr<TRegistryKey>> deleted_;
};

// The names of a backslash-separated key path; empty names (doubled, leading or trailing
// backslashes) are skipped.
std::vector<String> SplitKeyPath(const String& Path);
