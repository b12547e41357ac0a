// The current user's registry as a tree of keys holding typed values, which the host owns
// and keeps in its file. Off Windows the tree is the registry's stand-in: the Win32
// registry calls work on it. On Windows the calls are the real ones, and the tree is copied
// into the user's registry while it is bound, and back when the host asks.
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

// Binds the hive HKEY_CURRENT_USER refers to for this process; the caller keeps ownership.
// Binding, to another hive or the same, makes the key handles opened before invalid, and
// null makes every registry call fail (ERROR_INVALID_HANDLE off Windows, ERROR_KEY_DELETED
// on Windows). On Windows the hive's keys and values are copied into a private key of the
// user's registry, which HKEY_CURRENT_USER is redirected to, and which goes at the next
// binding.
void SetCurrentUserHive(TRegistryHive* Hive);
TRegistryHive* CurrentUserHive();
// Counts the SetCurrentUserHive calls, so a handle can tell that its hive changed.
uint64_t CurrentUserHiveGeneration();
// For the host, which reads and changes the bound hive itself: before a read the hive takes
// over what the registry holds (Refresh; keys found in the hive before are gone), and after a
// change the registry takes over the hive's content (Publish). So a change goes Refresh,
// change, Publish. Off Windows, where the hive is the registry, neither does anything.
void PublishCurrentUserHive();
void RefreshCurrentUserHive();

// Key handles opened and not yet closed, so the host can name those a plug-in leaves. On
// Windows those of the process on keys of the bound hive, the binding's own left out.
size_t OpenRegistryKeyCount();

// A failure switch for tests of a failing registry, in the stand-in only: on Windows the
// calls are the system's, and any set but the empty one raises EInvalidOperation. Reads are
// RegOpenKeyExW and RegQueryValueExW; writes are RegCreateKeyExW and RegSetValueExW. Once
// Skip more calls of the failing kinds have succeeded, each further one fails with
// ERROR_ACCESS_DENIED until the switch is set again (an empty set: nothing fails).
enum class TRegistryCall : uint8_t { rcRead, rcWrite };
using TRegistryCalls = TSet<TRegistryCall>;
void SetRegistryFailure(TRegistryCalls Failing, uint32_t Skip = 0);
