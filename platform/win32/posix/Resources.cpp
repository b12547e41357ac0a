// Win32 resource calls over the compiled resources a module carries in its ELF file.
#include <sys/stat.h>

#include <algorithm>
#include <list>
#include <mutex>

#include "platform/rtl/LittleEndian.h"
#include "platform/win32/ModuleFile.h"
#include "platform/win32/ResourceFile.h"
#include "platform/win32/posix/ElfSections.h"
#include "platform/winapi/Windows.h"

namespace {

// Identifies one loaded file, so a library unloaded and another loaded at the same
// address is read afresh.
struct TModuleKey {
  HMODULE Module = nullptr;
  std::string Path;
  dev_t Device = 0;
  ino_t Inode = 0;
  int64_t ModifiedNs = 0;
  friend bool operator==(const TModuleKey&, const TModuleKey&) = default;
};

std::optional<TModuleKey> KeyOf(HMODULE module) {
  std::optional<std::string> path = ModuleFilePath(module);
  struct stat info {};
  if (!path || ::stat(path->c_str(), &info) != 0) return std::nullopt;
  return TModuleKey{module, std::move(*path), info.st_dev, info.st_ino,
                    static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

struct TModuleResources {
  TModuleKey Key;
  TResourceFile Resources;
};

// Tables are kept for the life of the process: handles given out must stay valid.
const TResourceFile* ModuleResources(HMODULE module) {
  static std::mutex lock;
  static std::list<TModuleResources> tables;
  std::optional<TModuleKey> key = KeyOf(module);
  if (!key) return nullptr;
  const std::lock_guard guard(lock);
  const auto known = std::find_if(tables.begin(), tables.end(), [&](const auto& t) { return t.Key == *key; });
  if (known != tables.end()) return &known->Resources;
  std::optional<std::vector<BYTE>> section = ReadElfSection(TFileByteSource(key->Path), ResourceSectionName);
  tables.push_back({std::move(*key), TResourceFile(section ? std::move(*section) : std::vector<BYTE>{})});
  return &tables.back().Resources;
}

const TResourceEntry* EntryOf(HRSRC info) {
  return reinterpret_cast<const TResourceEntry*>(info);
}

}  // namespace

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  const TResourceFile* resources = ModuleResources(hModule);
  if (!resources) return nullptr;
  return reinterpret_cast<HRSRC>(const_cast<TResourceEntry*>(resources->Find(lpType, lpName)));
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
  if (!hResInfo) return nullptr;
  return const_cast<BYTE*>(EntryOf(hResInfo)->Data.data());
}

LPVOID LockResource(HGLOBAL hResData) {
  return hResData;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
  return hResInfo ? static_cast<DWORD>(EntryOf(hResInfo)->Data.size()) : 0;
}

namespace {

// The string of that identifier inside its block of 16 counted strings; empty when the
// block lacks it or is cut short.
std::optional<std::u16string_view> FindString(HINSTANCE instance, UINT id) {
  if (id > 0xFFFF) return std::nullopt;
  const HRSRC info = FindResourceW(instance, MAKEINTRESOURCEW(static_cast<WORD>((id >> 4) + 1)), RT_STRING);
  if (!info) return std::nullopt;
  const std::span<const BYTE> block = EntryOf(info)->Data;
  size_t offset = 0;
  for (UINT index = 0;; ++index) {
    if (block.size() - offset < 2) return std::nullopt;
    const size_t length = WordAt(block.data() + offset);
    offset += 2;
    if ((block.size() - offset) / 2 < length) return std::nullopt;
    if (index == (id & 15)) {
      if (length == 0) return std::nullopt;
      return std::u16string_view(reinterpret_cast<const char16_t*>(block.data() + offset), length);
    }
    offset += length * 2;
  }
}

}  // namespace

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0) return 0;
  const std::optional<std::u16string_view> text = FindString(hInstance, uID);
  // A zero-sized buffer asks for a read-only pointer to the text, which is not terminated.
  if (cchBufferMax == 0) {
    *reinterpret_cast<LPCWSTR*>(lpBuffer) = text ? text->data() : nullptr;
    return text ? static_cast<int>(text->size()) : 0;
  }
  const size_t copied = text ? std::min(text->size(), static_cast<size_t>(cchBufferMax - 1)) : 0;
  if (copied) std::copy_n(text->data(), copied, lpBuffer);
  lpBuffer[copied] = 0;
  return static_cast<int>(copied);
}
