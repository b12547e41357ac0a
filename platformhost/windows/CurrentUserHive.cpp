// The binding on Windows: the bound hive lives in a private key of the user's registry,
// HKCU\Software\idehost\Hives\PID.N, and HKEY_CURRENT_USER is redirected to it for this
// process, so the plug-in's registry calls are the system's own. The key goes when the hive is
// unbound; those of a process that was killed go at the next process's first binding. (They
// cannot be volatile: the plug-in makes its keys non-volatile, which a volatile key refuses.)
#include <winternl.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platformhost/CurrentUserHive.h"
#include "platformhost/HostedPlatform.h"

namespace {

constexpr const char16_t* HivesPath = u"Software\\idehost\\Hives";

struct TBinding {
  HKEY Hives = nullptr;  // the parent of the private keys, in the user's real registry
  HKEY Key = nullptr;    // the bound hive's private key
  String KeyName;
  unsigned Made = 0;
};
TBinding binding;

[[noreturn]] void RaiseRegistryError(const String& what, LSTATUS status) {
  throw EInvalidOperation(what + u" (error " + IntToStr(status) + u")");
}

void Check(LSTATUS status, const String& what) {
  if (status != ERROR_SUCCESS) RaiseRegistryError(what, status);
}

// The process a private key's name (PID.N) tells; none for a name of another kind.
std::optional<DWORD> KeysProcess(const std::wstring& name) {
  const size_t dot = name.find(L'.');
  if (dot == 0 || dot == std::wstring::npos || dot > 10) return std::nullopt;
  DWORD process = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (name[i] < L'0' || name[i] > L'9') return std::nullopt;
    process = process * 10 + static_cast<DWORD>(name[i] - L'0');
  }
  return process;
}

bool ProcessIsRunning(DWORD process) {
  const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
  if (!handle) return GetLastError() != ERROR_INVALID_PARAMETER;  // denied: it runs, as another user's
  const bool running = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
  CloseHandle(handle);
  return running;
}

// Deletes the private keys that processes which ended without unbinding left; a key whose
// process still runs (or whose number a new process took) stays.
void DropKeysOfEndedProcesses(HKEY hives) {
  std::vector<std::wstring> ended;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(std::size(name));
    if (RegEnumKeyExW(hives, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring key(name, length);
    if (const std::optional<DWORD> process = KeysProcess(key);
        process && *process != GetCurrentProcessId() && !ProcessIsRunning(*process))
      ended.push_back(key);
  }
  for (const std::wstring& key : ended) RegDeleteTreeW(hives, key.c_str());
}

HKEY Hives() {
  if (binding.Hives) return binding.Hives;
  // The user's own key, whatever HKEY_CURRENT_USER is redirected to.
  HKEY user = nullptr;
  Check(RegOpenCurrentUser(KEY_ALL_ACCESS, &user), u"Cannot open the current user's registry");
  const LSTATUS status = RegCreateKeyExW(user, WideText(HivesPath), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_ALL_ACCESS, nullptr, &binding.Hives, nullptr);
  RegCloseKey(user);
  Check(status, u"Cannot create HKEY_CURRENT_USER\\" + String(HivesPath));
  DropKeysOfEndedProcesses(binding.Hives);
  return binding.Hives;
}

void Redirect(HKEY key) {
  Check(RegOverridePredefKey(HKEY_CURRENT_USER, key), u"Cannot redirect HKEY_CURRENT_USER");
}

// With nothing bound, HKEY_CURRENT_USER is a key that no longer exists, so every call fails.
void RedirectToNothing() {
  const String name = IntToStr(GetCurrentProcessId()) + u".none";
  HKEY gone = nullptr;
  Check(RegCreateKeyExW(Hives(), WideText(name.c_str()), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &gone, nullptr),
        u"Cannot create a private key");
  RegDeleteTreeW(Hives(), WideText(name.c_str()));
  Redirect(gone);
  RegCloseKey(gone);
}

void DropPrivateKey() {
  if (!binding.Key) return;
  RegCloseKey(binding.Key);
  RegDeleteTreeW(Hives(), WideText(binding.KeyName.c_str()));
  binding.Key = nullptr;
  binding.KeyName.clear();
}

void WriteKey(HKEY target, const TRegistryKey& key) {
  for (const TRegistryValue& value : key.Values())
    Check(RegSetValueExW(target, WideText(value.Name.c_str()), 0, value.Type, value.Data.data(),
                         static_cast<DWORD>(value.Data.size())),
          u"Cannot copy the value " + value.Name);
  for (const auto& subKey : key.SubKeys()) {
    HKEY child = nullptr;
    Check(RegCreateKeyExW(target, WideText(subKey->Name().c_str()), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &child, nullptr),
          u"Cannot copy the key " + subKey->Name());
    try {
      WriteKey(child, *subKey);
    } catch (...) {
      RegCloseKey(child);
      throw;
    }
    RegCloseKey(child);
  }
}

void ReadKey(HKEY source, TRegistryKey& key) {
  DWORD subKeys = 0, longestKeyName = 0, values = 0, longestValueName = 0, largestData = 0;
  Check(RegQueryInfoKeyW(source, nullptr, nullptr, nullptr, &subKeys, &longestKeyName, nullptr, &values,
                         &longestValueName, &largestData, nullptr, nullptr),
        u"Cannot read the key " + key.Name());
  std::wstring name;
  for (DWORD index = 0; index < values; ++index) {
    name.assign(longestValueName + 1, L'\0');
    DWORD nameLength = longestValueName + 1;
    TRegistryValue value;
    value.Data.resize(largestData);
    DWORD size = largestData;
    Check(RegEnumValueW(source, index, name.data(), &nameLength, nullptr, &value.Type, value.Data.data(),
                        &size),
          u"Cannot read a value of " + key.Name());
    value.Name = FromWide(name.data(), nameLength);
    value.Data.resize(size);
    key.SetValue(std::move(value));
  }
  for (DWORD index = 0; index < subKeys; ++index) {
    name.assign(longestKeyName + 1, L'\0');
    DWORD nameLength = longestKeyName + 1;
    Check(RegEnumKeyExW(source, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr),
          u"Cannot read a key of " + key.Name());
    TRegistryKey& child = key.CreateSubKey(FromWide(name.data(), nameLength));
    HKEY childKey = nullptr;
    Check(RegOpenKeyExW(source, name.c_str(), 0, KEY_READ, &childKey),
          u"Cannot open the key " + child.Name());
    try {
      ReadKey(childKey, child);
    } catch (...) {
      RegCloseKey(childKey);
      throw;
    }
    RegCloseKey(childKey);
  }
}

// The system's name of a handle's object ("\\REGISTRY\\USER\\..." for a key); empty when it has none.
std::wstring ObjectName(HANDLE handle) {
  std::vector<BYTE> buffer(1024);
  ULONG needed = 0;
  while (true) {
    const NTSTATUS status = NtQueryObject(handle, ObjectNameInformation, buffer.data(),
                                          static_cast<ULONG>(buffer.size()), &needed);
    if (status >= 0) break;
    if (needed <= buffer.size()) return {};
    buffer.resize(needed);
  }
  const auto* name = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer.data());
  return std::wstring(name->Name.Buffer, name->Name.Length / sizeof(WCHAR));
}

// The type of a handle's object ("Key"); empty for a value that is no open handle.
std::wstring ObjectType(HANDLE handle) {
  alignas(PUBLIC_OBJECT_TYPE_INFORMATION) BYTE buffer[512];
  ULONG needed = 0;
  if (NtQueryObject(handle, ObjectTypeInformation, buffer, sizeof buffer, &needed) < 0) return {};
  const auto* type = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer);
  return std::wstring(type->TypeName.Buffer, type->TypeName.Length / sizeof(WCHAR));
}

// The key handles of this process. Handles are multiples of four, handed out lowest free
// first, so the open ones lie close together: the search ends after a long run of values that
// are none. (The system's table of every process's handles would tell too, but reading it
// while processes end brings Wine's server down.)
std::vector<HANDLE> KeyHandles() {
  constexpr uintptr_t Step = 4, Gap = 1024;
  std::vector<HANDLE> keys;
  for (uintptr_t value = Step, lastOpen = 0; value <= lastOpen + Gap * Step; value += Step) {
    const auto handle = reinterpret_cast<HANDLE>(value);
    const std::wstring type = ObjectType(handle);
    if (type.empty()) continue;
    lastOpen = value;
    if (type == L"Key") keys.push_back(handle);
  }
  return keys;
}

TRegistryHive* BoundHive() {
  return THostedPlatform::Instance().CurrentUserHive().Hive;
}

}  // namespace

void SetCurrentUserHive(TRegistryHive* Hive) {
  if (Hive != BoundHive()) DropPrivateKey();
  THostedPlatform::Instance().BindCurrentUserHive(Hive);
  if (!Hive) {
    RedirectToNothing();
    return;
  }
  if (!binding.Key) {
    binding.KeyName =
        Utf8ToString(std::to_string(GetCurrentProcessId()) + "." + std::to_string(++binding.Made));
    Check(RegCreateKeyExW(Hives(), WideText(binding.KeyName.c_str()), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &binding.Key, nullptr),
          u"Cannot create a private key");
  }
  PublishCurrentUserHive();
  Redirect(binding.Key);
}

void PublishCurrentUserHive() {
  const TRegistryHive* hive = BoundHive();
  if (!hive) return;
  // Emptied first, so what the hive no longer holds goes too.
  Check(RegDeleteTreeW(binding.Key, nullptr), u"Cannot empty the private key");
  WriteKey(binding.Key, hive->Root());
}

void RefreshCurrentUserHive() {
  TRegistryHive* hive = BoundHive();
  if (!hive) return;
  TRegistryHive fresh;
  ReadKey(binding.Key, fresh.Root());
  *hive = std::move(fresh);
}

void SetRegistryKeeper(TRegistryKeeper* Keeper) {
  THostedPlatform::Instance().SetRegistryKeeper(Keeper);
}

size_t OpenRegistryKeyCount() {
  if (!binding.Key) return 0;
  // Keys the system opens for itself lie elsewhere; the binding holds two handles of its own
  // key: its own and the redirection's.
  const std::wstring own = ObjectName(binding.Key);
  size_t below = 0, ofOwn = 0;
  for (HANDLE handle : KeyHandles()) {
    const std::wstring name = ObjectName(handle);
    if (name.size() == own.size() &&
        CompareStringOrdinal(name.c_str(), -1, own.c_str(), -1, TRUE) == CSTR_EQUAL)
      ++ofOwn;
    else if (name.size() > own.size() && name[own.size()] == L'\\' &&
             CompareStringOrdinal(name.c_str(), static_cast<int>(own.size()), own.c_str(),
                                  static_cast<int>(own.size()), TRUE) == CSTR_EQUAL)
      ++below;
  }
  return below + (ofOwn > 2 ? ofOwn - 2 : 0);
}

void SetRegistryFailure(TRegistryCalls Failing, uint32_t) {
  if (Failing != TRegistryCalls{})
    throw EInvalidOperation(u"Registry faults cannot be injected into the system's registry calls");
}
