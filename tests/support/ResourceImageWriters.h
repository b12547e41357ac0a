// Builders of .res files, VS_VERSIONINFO blocks and minimal ELF files, byte by byte, for
// tests of the readers (independent of the resource compiler).
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

namespace test_images {

using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& out, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void PutText(Bytes& out, const String& text) {
  for (char16_t c : text) Put(out, c, 2);
  Put(out, 0, 2);
}
inline void Align4(Bytes& out) {
  while (out.size() % 4) out.push_back(0);
}
inline void PutAt(Bytes& out, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A resource type or name: an ordinal when Text is empty.
struct Id {
  uint16_t Ordinal = 0;
  String Text;
};

inline void PutId(Bytes& out, const Id& id) {
  if (id.Text.empty()) {
    Put(out, 0xFFFF, 2);
    Put(out, id.Ordinal, 2);
  } else {
    PutText(out, id.Text);
  }
}

// One .res record: header, then the data, then padding to a DWORD.
inline void PutResource(Bytes& out, const Id& type, const Id& name, uint16_t language, const Bytes& data) {
  const size_t start = out.size();
  Put(out, data.size(), 4);
  Put(out, 0, 4);  // header size, patched below
  PutId(out, type);
  PutId(out, name);
  Align4(out);
  Put(out, 0, 4);         // DataVersion
  Put(out, 0x30, 2);      // MemoryFlags
  Put(out, language, 2);  // LanguageId
  Put(out, 0, 4);         // Version
  Put(out, 0, 4);         // Characteristics
  PutAt(out, start + 4, out.size() - start, 4);
  out.insert(out.end(), data.begin(), data.end());
  Align4(out);
}

// A .res file starting with the empty record that marks the format.
inline Bytes ResFile() {
  Bytes out;
  PutResource(out, Id{0, {}}, Id{0, {}}, 0, {});
  return out;
}

// A VS_VERSIONINFO node; Text values count their characters including the NUL.
struct Node {
  String Key;
  Bytes Value;
  bool Text = false;
  std::vector<Node> Children;
};

inline Bytes TextValue(const String& text) {
  Bytes out;
  PutText(out, text);
  return out;
}

inline void PutNode(Bytes& out, const Node& node) {
  const size_t start = out.size();
  Put(out, 0, 2);
  Put(out, node.Text ? node.Value.size() / 2 : node.Value.size(), 2);
  Put(out, node.Text ? 1 : 0, 2);
  PutText(out, node.Key);
  Align4(out);
  out.insert(out.end(), node.Value.begin(), node.Value.end());
  Align4(out);
  for (const Node& child : node.Children) PutNode(out, child);
  PutAt(out, start, out.size() - start, 2);
}

inline Bytes FixedFileInfo(uint16_t major, uint16_t minor, uint16_t release, uint16_t build,
                           uint32_t signature = 0xFEEF04BD) {
  Bytes out;
  const uint32_t ms = (uint32_t{major} << 16) | minor, ls = (uint32_t{release} << 16) | build;
  for (uint32_t field : {signature, 0x10000u, ms, ls, ms, ls, 0x3Fu, 0u, 4u, 1u, 0u, 0u, 0u})
    Put(out, field, 4);
  return out;
}

inline Bytes VersionBlock(const Bytes& fixed, const String& productName,
                          const String& rootKey = u"VS_VERSION_INFO") {
  Bytes out;
  PutNode(
      out,
      Node{rootKey,
           fixed,
           false,
           {Node{u"StringFileInfo",
                 {},
                 true,
                 {Node{u"040904E4", {}, true, {Node{u"ProductName", TextValue(productName), true, {}}}}}}}});
  return out;
}

struct Section {
  std::string Name;
  Bytes Contents;
};

// A little-endian ELF64 file with the given sections after the null one, and the names
// section last.
inline Bytes ElfFile(const std::vector<Section>& sections) {
  Bytes names{0};
  std::vector<size_t> nameOffsets;
  for (const Section& s : sections) {
    nameOffsets.push_back(names.size());
    names.insert(names.end(), s.Name.begin(), s.Name.end());
    names.push_back(0);
  }
  const size_t namesName = names.size();
  const std::string shstrtab = ".shstrtab";
  names.insert(names.end(), shstrtab.begin(), shstrtab.end());
  names.push_back(0);

  Bytes out(64, 0);
  std::vector<size_t> offsets;
  for (const Section& s : sections) {
    offsets.push_back(out.size());
    out.insert(out.end(), s.Contents.begin(), s.Contents.end());
  }
  const size_t namesOffset = out.size();
  out.insert(out.end(), names.begin(), names.end());
  while (out.size() % 8) out.push_back(0);
  const size_t table = out.size();
  const auto header = [&](uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
    Put(out, name, 4);
    Put(out, type, 4);
    Put(out, 0, 8);  // flags
    Put(out, 0, 8);  // address
    Put(out, offset, 8);
    Put(out, size, 8);
    Put(out, 0, 4);  // link
    Put(out, 0, 4);  // info
    Put(out, 1, 8);  // alignment
    Put(out, 0, 8);  // entry size
  };
  header(0, 0, 0, 0);
  for (size_t i = 0; i < sections.size(); ++i)
    header(static_cast<uint32_t>(nameOffsets[i]), 1, offsets[i], sections[i].Contents.size());
  header(static_cast<uint32_t>(namesName), 3, namesOffset, names.size());

  const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::memcpy(out.data(), ident, sizeof ident);
  PutAt(out, 16, 3, 2);                    // e_type: shared object
  PutAt(out, 18, 62, 2);                   // e_machine: x86-64
  PutAt(out, 20, 1, 4);                    // e_version
  PutAt(out, 40, table, 8);                // e_shoff
  PutAt(out, 52, 64, 2);                   // e_ehsize
  PutAt(out, 58, 64, 2);                   // e_shentsize
  PutAt(out, 60, sections.size() + 2, 2);  // e_shnum
  PutAt(out, 62, sections.size() + 1, 2);  // e_shstrndx
  return out;
}

// Offsets of the ELF64 header fields the damage tests change.
inline constexpr size_t ElfShoff = 40, ElfShnum = 60, ElfShstrndx = 62;

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test_images
