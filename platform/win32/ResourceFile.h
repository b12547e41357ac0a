// The compiled resource (.res) format: a run of DWORD-aligned records, each a header
// naming the resource's type, name and language, followed by its data.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/winapi/Windows.h"

// A resource type or name: an ordinal, or a string.
struct TResourceId {
  bool IsOrdinal = true;
  WORD Ordinal = 0;
  String Name;

  // Whether Id (MAKEINTRESOURCEW, "#123" or a name) names this one; names ignore letter case.
  bool Matches(LPCWSTR Id) const;
};

struct TResourceEntry {
  TResourceId Type;
  TResourceId Name;
  WORD LanguageId = 0;
  std::span<const BYTE> Data;  // inside the owning TResourceFile's bytes
};

// A parsed .res image. Input that is malformed anywhere yields no entries at all.
class TResourceFile {
 public:
  TResourceFile() = default;
  explicit TResourceFile(std::vector<BYTE> Bytes);
  TResourceFile(const TResourceFile&) = delete;
  TResourceFile& operator=(const TResourceFile&) = delete;
  TResourceFile(TResourceFile&&) = default;
  TResourceFile& operator=(TResourceFile&&) = default;

  const std::vector<TResourceEntry>& Entries() const { return entries_; }
  // The first entry of that type and name, in any language; null when there is none.
  // The entry lives as long as this object.
  const TResourceEntry* Find(LPCWSTR Type, LPCWSTR Name) const;

 private:
  std::vector<BYTE> bytes_;
  std::vector<TResourceEntry> entries_;
};
