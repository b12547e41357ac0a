// The one seam between the platform and the process that hosts it: the platform tells of the
// objects it makes and frees, so the host can name what a plug-in leaves, and the stand-in
// asks what only the host decides (the current user's hive, a registry call made to fail, the
// system's code page). With no host installed nothing is told, the registry has no hive,
// nothing is made to fail and the code page is 1252.
#pragma once

#include <cstdint>

class TRegistryHive;

enum class TPlatformObject : uint8_t { poInterfaced, poRegistryKey, poBitmap, poTimer };
enum class TRegistryCall : uint8_t { rcRead, rcWrite };

struct TBoundHive {
  TRegistryHive* Hive = nullptr;
  // Counts the bindings, so a key handle can tell that its hive changed.
  uint64_t Generation = 0;
};

class TPlatformHost {
 public:
  virtual ~TPlatformHost() = default;
  // Object is the platform's own (the counted object, the key handle, the bitmap, the timer);
  // it may be called from any thread.
  virtual void ObjectMade(TPlatformObject Kind, const void* Object) = 0;
  virtual void ObjectFreed(TPlatformObject Kind, const void* Object) = 0;
  // Asked by the stand-in only: on Windows the registry and the code page are the system's.
  virtual TBoundHive CurrentUserHive() const = 0;
  // Asked before each registry call of that kind; true makes it fail with ERROR_ACCESS_DENIED.
  virtual bool RegistryCallFails(TRegistryCall Call) = 0;
  virtual uint32_t SystemCodePage() const = 0;
  // The registry keeps the bound hive on disk: the host is told before a key is opened, so the
  // hive takes in what other processes saved, and when a key written through is closed or
  // flushed, so that it is saved. The stand-in's calls tell it; on Windows, whose calls cannot
  // be watched, the registry accessor tells of each key it opens and closes, written or not.
  virtual void RegistryKeyOpening() = 0;
  virtual void RegistryKeyFlushed() = 0;
};

// The host stays installed until it installs null; it must outlive every call through it.
void SetPlatformHost(TPlatformHost* Host);
TPlatformHost* PlatformHost();

inline void TellObjectMade(TPlatformObject Kind, const void* Object) {
  if (TPlatformHost* host = PlatformHost()) host->ObjectMade(Kind, Object);
}
inline void TellObjectFreed(TPlatformObject Kind, const void* Object) {
  if (TPlatformHost* host = PlatformHost()) host->ObjectFreed(Kind, Object);
}
inline void TellRegistryKeyOpening() {
  if (TPlatformHost* host = PlatformHost()) host->RegistryKeyOpening();
}
inline void TellRegistryKeyFlushed() {
  if (TPlatformHost* host = PlatformHost()) host->RegistryKeyFlushed();
}
