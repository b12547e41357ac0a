/*
 * Reads a library's bytes into memory and walks its headers by fixed offsets, without loading it.
 * ExportedSymbols looks at the first bytes to tell the format and passes the file to PeExports or
 * ElfExports. Both read through TBinaryFile, whose bounds checks give zero or an empty string past
 * the end, so a file cut short yields fewer names.
 */
#include "tests/support/ExportedSymbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// Little-endian fields of a binary file, zero past its end.
class TBinaryFile {
 public:
  // A file that cannot be opened leaves bytes_ empty, so it matches neither format and ends in the
  // failure of ExportedSymbols.
  explicit TBinaryFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  uint64_t At(uint64_t offset, int size) const {
    uint64_t value = 0;
    // Runs from the highest byte down: the bytes 0B 02 give 0x02, then 0x020B.
    for (int i = size - 1; i >= 0; --i)
      value = value << 8 | (offset + i < bytes_.size() ? static_cast<unsigned char>(bytes_[offset + i]) : 0);
    return value;
  }
  std::string Text(uint64_t offset) const {
    return offset < bytes_.size()
               ? std::string(bytes_.data() + offset, strnlen(bytes_.data() + offset, bytes_.size() - offset))
               : "";
  }
  bool StartsWith(std::string_view magic) const {
    return std::string_view(bytes_.data(), std::min(bytes_.size(), magic.size())) == magic;
  }

 private:
  std::vector<char> bytes_;
};

// The defined symbols of an ELF64 shared library's dynamic symbol table.
std::vector<std::string> ElfExports(const TBinaryFile& file) {
  constexpr uint64_t SHT_DYNSYM = 11, ShdrSize = 64, SymSize = 24;
  const uint64_t sections = file.At(40, 8);
  std::vector<std::string> names;
  for (uint64_t i = 0, count = file.At(60, 2); i < count; ++i) {
    const uint64_t section = sections + i * ShdrSize;
    if (file.At(section + 4, 4) != SHT_DYNSYM) continue;
    // The field at 40 is the index of the string table that goes with these symbols; 24 is the
    // place of a section's file offset.
    const uint64_t strings = file.At(sections + file.At(section + 40, 4) * ShdrSize + 24, 8);
    const uint64_t symbols = file.At(section + 24, 8), size = file.At(section + 32, 8);
    for (uint64_t symbol = symbols; symbol + SymSize <= symbols + size; symbol += SymSize) {
      const uint64_t name = file.At(symbol, 4), sectionIndex = file.At(symbol + 6, 2);
      // Section index 0 marks a symbol the library needs from elsewhere, so it is no export.
      if (sectionIndex != 0 && name) names.push_back(file.Text(strings + name));
    }
  }
  return names;
}

// The names in a PE library's export directory.
std::vector<std::string> PeExports(const TBinaryFile& file) {
  // 24 skips the 4-byte signature and the 20-byte file header.
  const uint64_t pe = file.At(0x3C, 4), optional = pe + 24;
  const bool pe32Plus = file.At(optional, 2) == 0x20B;
  const uint64_t exportRva = file.At(optional + (pe32Plus ? 112 : 96), 4);
  const uint64_t sectionTable = optional + file.At(pe + 20, 2), sectionCount = file.At(pe + 6, 2);
  const auto offsetOf = [&](uint64_t rva) -> uint64_t {
    // Turns an address in the loaded image into a file offset: with a section loaded at 0x1000 and
    // stored at 0x400, 0x1020 becomes 0x420.
    for (uint64_t i = 0; i < sectionCount; ++i) {
      const uint64_t section = sectionTable + i * 40;
      const uint64_t start = file.At(section + 12, 4);
      const uint64_t size = std::max(file.At(section + 8, 4), file.At(section + 16, 4));
      if (rva >= start && rva < start + size) return rva - start + file.At(section + 20, 4);
    }
    return UINT64_MAX;
  };
  std::vector<std::string> names;
  if (exportRva == 0) return names;
  const uint64_t directory = offsetOf(exportRva);
  const uint64_t nameTable = offsetOf(file.At(directory + 32, 4));
  // Goes by the count of names, so a function exported by ordinal alone is not listed.
  for (uint64_t i = 0, count = file.At(directory + 24, 4); i < count; ++i)
    names.push_back(file.Text(offsetOf(file.At(nameTable + i * 4, 4))));
  return names;
}

}  // namespace

std::vector<std::string> ExportedSymbols(const std::string& Path) {
  const TBinaryFile file(Path);
  if (file.StartsWith("MZ")) return PeExports(file);
  // The literal is split because E is a hex digit and would be taken into the \x7F escape.
  if (file.StartsWith("\x7F"
                      "ELF"))
    return ElfExports(file);
  ADD_FAILURE() << Path << " is neither a PE nor an ELF file";
  return {};
}

