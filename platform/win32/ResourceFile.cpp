#include "platform/win32/ResourceFile.h"

#include <optional>

#include "platform/rtl/LittleEndian.h"

namespace {

constexpr size_t kFixedHeaderTail = 16;  // DataVersion, MemoryFlags, LanguageId, Version, Characteristics

// Reads little-endian values within [0, Size) only; every read reports whether it fitted.
class TCursor {
 public:
  TCursor(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool Word(size_t offset, WORD& value) const {
    if (!Fits(offset, 2)) return false;
    value = WordAt(data_ + offset);
    return true;
  }
  bool Dword(size_t offset, DWORD& value) const {
    if (!Fits(offset, 4)) return false;
    value = DwordAt(data_ + offset);
    return true;
  }

  // An ordinal (0xFFFF, id) or a NUL-terminated UTF-16 string starting at offset; offset
  // moves past it.
  bool Id(size_t& offset, TResourceId& id) const {
    WORD first = 0;
    if (!Word(offset, first)) return false;
    if (first == 0xFFFF) {
      id.IsOrdinal = true;
      if (!Word(offset + 2, id.Ordinal)) return false;
      offset += 4;
      return true;
    }
    id.IsOrdinal = false;
    for (WORD unit = first;;) {
      offset += 2;
      if (unit == 0) return true;
      id.Name += static_cast<char16_t>(unit);
      if (!Word(offset, unit)) return false;
    }
  }

 private:
  bool Fits(size_t offset, size_t count) const { return offset <= size_ && size_ - offset >= count; }

  const BYTE* data_;
  size_t size_;
};

// One record at offset; on success offset moves to the next record.
std::optional<TResourceEntry> ReadRecord(const BYTE* data, size_t size, size_t& offset) {
  const TCursor all(data, size);
  DWORD dataSize = 0, headerSize = 0;
  if (!all.Dword(offset, dataSize) || !all.Dword(offset + 4, headerSize)) return std::nullopt;
  // The data starts DWORD-aligned, so strings and structures in it can be read in place.
  if (headerSize < 8 + 4 + 4 + kFixedHeaderTail || headerSize % 4 != 0 || headerSize > size - offset)
    return std::nullopt;
  if (dataSize > size - offset - headerSize) return std::nullopt;

  // Type and name must lie inside the header itself.
  const TCursor header(data + offset, headerSize);
  TResourceEntry entry;
  size_t field = 8;
  if (!header.Id(field, entry.Type) || !header.Id(field, entry.Name)) return std::nullopt;
  field = AlignDword(field);
  if (field > headerSize || headerSize - field < kFixedHeaderTail) return std::nullopt;
  if (!header.Word(field + 6, entry.LanguageId)) return std::nullopt;

  entry.Data = std::span<const BYTE>(data + offset + headerSize, dataSize);
  offset = AlignDword(offset + headerSize + dataSize);
  return entry;
}

bool AllZero(const BYTE* data, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (data[i] != 0) return false;
  return true;
}

// "#123" names the ordinal 123, as on Windows.
std::optional<WORD> OrdinalFromText(LPCWSTR text) {
  if (text[0] != u'#' || text[1] == 0) return std::nullopt;
  uint32_t value = 0;
  for (LPCWSTR p = text + 1; *p; ++p) {
    if (*p < u'0' || *p > u'9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(*p - u'0');
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<WORD>(value);
}

}  // namespace

bool TResourceId::Matches(LPCWSTR Id) const {
  if (!Id) return false;
  if (IS_INTRESOURCE(Id)) return IsOrdinal && Ordinal == static_cast<WORD>(reinterpret_cast<uintptr_t>(Id));
  if (const std::optional<WORD> ordinal = OrdinalFromText(Id)) return IsOrdinal && Ordinal == *ordinal;
  return !IsOrdinal && SameText(Name, FromWide(Id));
}

TResourceFile::TResourceFile(std::vector<BYTE> Bytes) : bytes_(std::move(Bytes)) {
  const BYTE* data = bytes_.data();
  const size_t size = bytes_.size();
  std::vector<TResourceEntry> entries;
  for (size_t offset = 0; offset < size;) {
    // The section may end in zero padding.
    if (AllZero(data + offset, size - offset)) break;
    std::optional<TResourceEntry> entry = ReadRecord(data, size, offset);
    if (!entry) return;
    // The leading empty record (type 0) only marks the format.
    if (!(entry->Type.IsOrdinal && entry->Type.Ordinal == 0)) entries.push_back(std::move(*entry));
  }
  entries_ = std::move(entries);
}

const TResourceEntry* TResourceFile::Find(LPCWSTR Type, LPCWSTR Name) const {
  for (const TResourceEntry& entry : entries_)
    if (entry.Type.Matches(Type) && entry.Name.Matches(Name)) return &entry;
  return nullptr;
}
