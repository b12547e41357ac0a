// Version information: the RT_VERSION resource of a file, read from the compiled
// resources its ELF file carries, and queries into its VS_VERSIONINFO tree.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/System.h"
#include "platform/win32/ResourceFile.h"
#include "platform/win32/posix/ElfSections.h"
#include "platform/winapi/Windows.h"

namespace {

constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;

// The file's version resource, copied out of its resource table; empty when it has none.
std::optional<std::vector<BYTE>> VersionResourceOf(LPCWSTR path) {
  if (!path) return std::nullopt;
  std::optional<std::vector<BYTE>> section =
      ReadElfSection(TFileByteSource(StringToUtf8(path)), ResourceSectionName);
  if (!section) return std::nullopt;
  const TResourceFile resources(std::move(*section));
  const TResourceEntry* entry = resources.Find(RT_VERSION, MAKEINTRESOURCEW(1));
  // Queries trust the root's length, so a root longer than the resource is refused here.
  if (!entry || entry->Data.size() < 6 || WordAt(entry->Data.data()) > entry->Data.size())
    return std::nullopt;
  return std::vector<BYTE>(entry->Data.begin(), entry->Data.end());
}

// One node of the tree: wLength, wValueLength, wType, a NUL-terminated key, then the
// DWORD-aligned value and the DWORD-aligned children, all within wLength bytes.
struct TVersionNode {
  const BYTE* Start = nullptr;
  size_t Length = 0;
  std::u16string Key;
  const BYTE* Value = nullptr;
  size_t ValueBytes = 0;
  size_t ValueUnits = 0;  // as wValueLength has it: characters for text, bytes for binary
  size_t ChildrenOffset = 0;
};

// The node at Start, which may use at most Room bytes; empty when malformed.
std::optional<TVersionNode> ReadNode(const BYTE* start, size_t room) {
  if (room < 6) return std::nullopt;
  TVersionNode node;
  node.Start = start;
  node.Length = WordAt(start);
  const WORD valueLength = WordAt(start + 2);
  const bool isText = WordAt(start + 4) == 1;
  if (node.Length < 6 || node.Length > room) return std::nullopt;
  size_t offset = 6;
  for (;; offset += 2) {
    if (node.Length - offset < 2) return std::nullopt;
    const char16_t unit = static_cast<char16_t>(WordAt(start + offset));
    if (unit == 0) break;
    node.Key += unit;
  }
  offset = AlignDword(offset + 2);
  node.ValueUnits = valueLength;
  node.ValueBytes = isText ? valueLength * size_t{2} : valueLength;
  if (offset > node.Length || node.Length - offset < node.ValueBytes) return std::nullopt;
  node.Value = start + offset;
  node.ChildrenOffset = AlignDword(offset + node.ValueBytes);
  return node;
}

// The child of Parent with that key (letter case ignored), if any.
std::optional<TVersionNode> FindChild(const TVersionNode& parent, const std::u16string& key) {
  for (size_t offset = parent.ChildrenOffset; offset < parent.Length;) {
    const std::optional<TVersionNode> child = ReadNode(parent.Start + offset, parent.Length - offset);
    if (!child) return std::nullopt;
    if (SameText(child->Key, key)) return child;
    offset = AlignDword(offset + child->Length);
  }
  return std::nullopt;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, DWORD* lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  const std::optional<std::vector<BYTE>> resource = VersionResourceOf(lptstrFilename);
  return resource ? static_cast<DWORD>(resource->size()) : 0;
}

// A buffer shorter than the block gets its first bytes, as on Windows; a buffer too short for
// even the root's length is refused, as nothing in it could be read.
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  const std::optional<std::vector<BYTE>> resource = VersionResourceOf(lptstrFilename);
  if (!resource || !lpData || dwLen < sizeof(WORD)) return FALSE;
  BYTE* block = static_cast<BYTE*>(lpData);
  const size_t copied = std::min<size_t>(dwLen, resource->size());
  std::memcpy(block, resource->data(), copied);
  // Queries go by the root's length, so a cut root must say where the copy ends.
  if (WordAt(block) > copied) PutWordAt(block, static_cast<WORD>(copied));
  return TRUE;
}

// "\" gives the fixed file information; "\A\B" the value of child B of child A.
BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (!pBlock || !lpSubBlock || !lplpBuffer) return FALSE;
  const BYTE* block = static_cast<const BYTE*>(pBlock);
  std::optional<TVersionNode> node = ReadNode(block, WordAt(block));
  if (!node || !SameText(node->Key, u"VS_VERSION_INFO")) return FALSE;

  const std::u16string path(lpSubBlock);
  for (size_t at = 0; at < path.size() && node;) {
    if (path[at] == u'\\') {
      ++at;
      continue;
    }
    const size_t end = std::min(path.find(u'\\', at), path.size());
    node = FindChild(*node, path.substr(at, end - at));
    at = end;
  }
  if (!node) return FALSE;

  const bool isRoot = node->Start == block;
  if (isRoot) {
    if (node->ValueBytes < sizeof(VS_FIXEDFILEINFO)) return FALSE;
    if (DwordAt(node->Value) != kFixedFileInfoSignature) return FALSE;
  }
  if (node->ValueBytes == 0) return FALSE;
  *lplpBuffer = const_cast<BYTE*>(node->Value);
  if (puLen) *puLen = static_cast<UINT>(isRoot ? sizeof(VS_FIXEDFILEINFO) : node->ValueUnits);
  return TRUE;
}
