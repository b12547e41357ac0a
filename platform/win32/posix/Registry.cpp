// The Win32 registry calls over the in-memory hive the host binds for the current user.
//
// Threading: the table of open handles is shared by every thread that calls, so it is used
// only under its lock. The keys and values are the bound hive's, which its host reads and
// changes on the IDE's one thread, the thread the plug-in's registry calls come from; the
// calls do not lock the hive.
#include <algorithm>
#include <mutex>
#include <set>

#include "platform/rtl/PlatformHost.h"
#include "platform/win32/RegistryHive.h"
#include "platform/winapi/Windows.h"

// An open key: the key, the hive generation it was opened in, the rights asked for, how deep
// it lies below the root, and whether something was written through it (a key made or a
// value set).
struct HKEY__ {
  TRegistryKey* Key;
  uint64_t Generation;
  DWORD Access;
  size_t Depth;
  bool Written = false;
};

namespace {

// The handles opened and not yet closed, under their lock.
class TOpenHandles {
 public:
  void Insert(HKEY Handle) {
    const std::lock_guard lock(mutex_);
    handles_.insert(Handle);
  }
  bool Erase(HKEY Handle) {
    const std::lock_guard lock(mutex_);
    return handles_.erase(Handle) > 0;
  }
  bool Contains(HKEY Handle) const {
    const std::lock_guard lock(mutex_);
    return handles_.contains(Handle);
  }

 private:
  mutable std::mutex mutex_;
  std::set<HKEY> handles_;
};

TOpenHandles& OpenHandles() {
  static TOpenHandles handles;
  return handles;
}

struct TOpenKey {
  TRegistryKey* Key = nullptr;
  DWORD Access = 0;
  size_t Depth = 0;
};

TBoundHive BoundHive() {
  const TPlatformHost* host = PlatformHost();
  return host ? host->CurrentUserHive() : TBoundHive{};
}

// The key a handle stands for now; none for a closed handle, one of a replaced hive or of a
// key deleted since.
TOpenKey Resolve(HKEY hKey) {
  const TBoundHive bound = BoundHive();
  if (!bound.Hive) return {};
  if (hKey == HKEY_CURRENT_USER) return {&bound.Hive->Root(), KEY_ALL_ACCESS, 0};
  if (!OpenHandles().Contains(hKey) || hKey->Generation != bound.Generation || hKey->Key->Deleted()) return {};
  return {hKey->Key, hKey->Access, hKey->Depth};
}

HKEY NewHandle(TRegistryKey* key, DWORD access, size_t depth, bool written = false) {
  HKEY handle = new HKEY__{key, BoundHive().Generation, access, depth, written};
  OpenHandles().Insert(handle);
  TellObjectMade(TPlatformObject::poRegistryKey, handle);
  return handle;
}

// A subkey path or a value name, where null means the empty one: the key itself, or its
// default value.
String NameOrEmpty(LPCWSTR name) {
  return name ? String(name) : String();
}

bool InjectedFailure(TRegistryCall call) {
  TPlatformHost* host = PlatformHost();
  return host && host->RegistryCallFails(call);
}

}  // namespace

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, DWORD samDesired, void*,
                        HKEY* phkResult, DWORD* lpdwDisposition) {
  if (InjectedFailure(TRegistryCall::rcWrite)) return ERROR_ACCESS_DENIED;
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  TellRegistryKeyOpening();
  const TOpenKey parent = Resolve(hKey);
  if (!parent.Key) return ERROR_INVALID_HANDLE;
  const std::vector<String> names = SplitKeyPath(NameOrEmpty(lpSubKey));
  // The registry refuses a name or a depth beyond its limits before it makes anything.
  if (parent.Depth + names.size() > MaxKeyDepth) return ERROR_INVALID_PARAMETER;
  for (const String& name : names)
    if (name.size() > MaxKeyNameLength) return ERROR_INVALID_PARAMETER;
  bool created = false;
  TRegistryKey* key = parent.Key;
  for (const String& name : names) {
    TRegistryKey* next = key->FindSubKey(name);
    if (!next) {
      // Keys are only made below a handle that may create them.
      if (!(parent.Access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      next = &key->CreateSubKey(name);
      created = true;
    }
    key = next;
  }
  *phkResult = NewHandle(key, samDesired, parent.Depth + names.size(), created);
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, DWORD samDesired, HKEY* phkResult) {
  if (InjectedFailure(TRegistryCall::rcRead)) return ERROR_ACCESS_DENIED;
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  TellRegistryKeyOpening();
  const TOpenKey parent = Resolve(hKey);
  if (!parent.Key) return ERROR_INVALID_HANDLE;
  TRegistryKey* key = parent.Key;
  const std::vector<String> names = SplitKeyPath(NameOrEmpty(lpSubKey));
  for (const String& name : names) {
    key = key->FindSubKey(name);
    if (!key) return ERROR_FILE_NOT_FOUND;
  }
  *phkResult = NewHandle(key, samDesired, parent.Depth + names.size());
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD*, DWORD* lpType, LPBYTE lpData,
                         DWORD* lpcbData) {
  if (InjectedFailure(TRegistryCall::rcRead)) return ERROR_ACCESS_DENIED;
  const TOpenKey open = Resolve(hKey);
  if (!open.Key) return ERROR_INVALID_HANDLE;
  if (!(open.Access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  const TRegistryValue* value = open.Key->FindValue(NameOrEmpty(lpValueName));
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (lpType) *lpType = value->Type;
  const auto size = static_cast<DWORD>(value->Data.size());
  if (!lpcbData) return ERROR_SUCCESS;
  const DWORD room = *lpcbData;
  *lpcbData = size;
  if (!lpData) return ERROR_SUCCESS;
  if (room < size) return ERROR_MORE_DATA;
  std::copy(value->Data.begin(), value->Data.end(), lpData);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  if (InjectedFailure(TRegistryCall::rcWrite)) return ERROR_ACCESS_DENIED;
  const TOpenKey open = Resolve(hKey);
  if (!open.Key) return ERROR_INVALID_HANDLE;
  if (!(open.Access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!lpData && cbData > 0) return ERROR_INVALID_PARAMETER;
  if (NameOrEmpty(lpValueName).size() > MaxValueNameLength) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> data;
  if (lpData) data.assign(lpData, lpData + cbData);
  open.Key->SetValue({NameOrEmpty(lpValueName), dwType, std::move(data)});
  if (hKey != HKEY_CURRENT_USER) hKey->Written = true;  // the predefined key is saved when flushed
  return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY hKey) {
  if (!Resolve(hKey).Key) return ERROR_INVALID_HANDLE;
  TellRegistryKeyFlushed();
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey) {
  if (hKey == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  // A handle of a replaced hive can still be closed; it only no longer reaches a key.
  if (!OpenHandles().Erase(hKey)) return ERROR_INVALID_HANDLE;
  TellObjectFreed(TPlatformObject::poRegistryKey, hKey);
  const bool flush = hKey->Written && hKey->Generation == BoundHive().Generation;
  delete hKey;
  if (flush) TellRegistryKeyFlushed();
  return ERROR_SUCCESS;
}
