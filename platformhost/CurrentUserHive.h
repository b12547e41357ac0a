// The hive the current user's registry is for this process, bound by the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/PlatformHost.h"
#include "platform/rtl/System.h"
#include "platform/win32/RegistryHive.h"

// Binds the hive HKEY_CURRENT_USER refers to for this process, as TProcessBindings does for
// its owner; the caller keeps ownership.
// Binding, to another hive or the same, makes the key handles opened before invalid, and
// null makes every registry call fail (ERROR_INVALID_HANDLE off Windows, ERROR_KEY_DELETED
// on Windows). On Windows the hive's keys and values are copied into a private key of the
// user's registry, which HKEY_CURRENT_USER is redirected to, and which goes at the next
// binding.
void SetCurrentUserHive(TRegistryHive* Hive);
TRegistryHive* CurrentUserHive();
// For the host, which reads and changes the bound hive itself: before a read the hive takes
// over what the registry holds (Refresh; keys found in the hive before are gone), and after a
// change the registry takes over the hive's content (Publish). So a change goes Refresh,
// change, Publish. Off Windows, where the hive is the registry, neither does anything.
void PublishCurrentUserHive();
void RefreshCurrentUserHive();

// What keeps the bound hive in a file, as the registry keeps a hive on disk: told before a key
// is opened and when a key written through is closed or flushed (see TPlatformHost). It
// reports its own failures: the registry calls go on.
class TRegistryKeeper {
 public:
  virtual void Opening() = 0;
  virtual void Flush() = 0;

 protected:
  ~TRegistryKeeper() = default;
};
// Null (the default): nothing keeps the hive in a file.
void SetRegistryKeeper(TRegistryKeeper* Keeper);

// Key handles opened and not yet closed, so the host can name those a plug-in leaves. On
// Windows those of the process on keys of the bound hive, the binding's own left out.
size_t OpenRegistryKeyCount();

// A failure switch for tests of a failing registry, in the stand-in only: on Windows the
// calls are the system's, and any set but the empty one raises EInvalidOperation. Reads are
// RegOpenKeyExW and RegQueryValueExW; writes are RegCreateKeyExW and RegSetValueExW. Once
// Skip more calls of the failing kinds have succeeded, each further one fails with
// ERROR_ACCESS_DENIED until the switch is set again (an empty set: nothing fails).
using TRegistryCalls = TSet<TRegistryCall>;
void SetRegistryFailure(TRegistryCalls Failing, uint32_t Skip = 0);
