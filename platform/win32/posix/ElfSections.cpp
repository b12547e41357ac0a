/*
 * Finds a section of an ELF file by name and copies out its contents, reading through a byte
 * source that may be a buffer or a file. ReadElfSection first has ReadLayout check the
 * identification bytes and pick the 32-bit or 64-bit structures, which yields the place and size
 * of the section table. It then walks that table, comparing each name in the names section with
 * the wanted one. Offsets and sizes taken from the file are checked against its size before they
 * are used, and a failed check ends in an empty result, not an exception.
 */
#include "platform/win32/posix/ElfSections.h"

#include <cstring>
#include <filesystem>
#include <system_error>

bool TMemoryByteSource::ReadAt(uint64_t Offset, void* Out, size_t Count) const {
  // Testing Offset first keeps the subtraction from wrapping, and no sum is formed that could
  // overflow. With a size of 10, Offset 8 and Count 4, only 2 bytes remain, so the read is
  // refused.
  if (Offset > size_ || size_ - Offset < Count) return false;
  // memcpy must not be given a null pointer even for zero bytes, and an empty buffer may have one.
  if (Count) std::memcpy(Out, data_ + Offset, Count);
  return true;
}

TFileByteSource::TFileByteSource(const std::string& Path) {
  // Going through u8string makes the path read as UTF-8 whatever the narrow encoding is.
  const std::filesystem::path path(std::u8string(Path.begin(), Path.end()));
  std::error_code error;
  // Directories, pipes and devices are turned away before the open; size_ stays 0, so reads of any
  // bytes fail.
  if (!std::filesystem::is_regular_file(path, error)) return;
  file_.open(path, std::ios::binary);
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (file_ && !error) size_ = size;
}

bool TFileByteSource::ReadAt(uint64_t Offset, void* Out, size_t Count) const {
  if (Offset > size_ || size_ - Offset < Count) return false;
  if (Count == 0) return true;
  // An earlier short read leaves the stream in a failed state, in which seekg and read would do
  // nothing.
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(Offset));
  file_.read(static_cast<char*>(Out), static_cast<std::streamsize>(Count));
  // The file can have shrunk since its size was taken, so the count really read decides.
  return file_.gcount() == static_cast<std::streamsize>(Count);
}

namespace {

// The parts of the ELF format the reader needs, as the format lays them out.
constexpr size_t EI_NIDENT = 16;
constexpr size_t EI_CLASS = 4;
constexpr size_t EI_DATA = 5;
constexpr unsigned char ELFCLASS32 = 1;
constexpr unsigned char ELFCLASS64 = 2;
constexpr unsigned char ELFDATA2LSB = 1;
constexpr char ELFMAG[] = "\177ELF";
constexpr size_t SELFMAG = 4;
constexpr uint16_t SHN_XINDEX = 0xFFFF;
constexpr uint32_t SHT_NOBITS = 8;

template <class Address>
struct TElfHeader {
  unsigned char e_ident[EI_NIDENT];
  uint16_t e_type;
  uint16_t e_machine;
  uint32_t e_version;
  Address e_entry;
  Address e_phoff;
  Address e_shoff;
  uint32_t e_flags;
  uint16_t e_ehsize;
  uint16_t e_phentsize;
  uint16_t e_phnum;
  uint16_t e_shentsize;
  uint16_t e_shnum;
  uint16_t e_shstrndx;
};
using Elf32_Ehdr = TElfHeader<uint32_t>;
using Elf64_Ehdr = TElfHeader<uint64_t>;

template <class Word>
struct TElfSectionHeader {
  uint32_t sh_name;
  uint32_t sh_type;
  Word sh_flags;
  Word sh_addr;
  Word sh_offset;
  Word sh_size;
  uint32_t sh_link;
  uint32_t sh_info;
  Word sh_addralign;
  Word sh_entsize;
};
using Elf32_Shdr = TElfSectionHeader<uint32_t>;
using Elf64_Shdr = TElfSectionHeader<uint64_t>;
// The headers are filled straight from file bytes, so padding between fields would shift
// everything after it.
static_assert(sizeof(Elf32_Ehdr) == 52 && sizeof(Elf64_Ehdr) == 64);
static_assert(sizeof(Elf32_Shdr) == 40 && sizeof(Elf64_Shdr) == 64);

// The fields of a section header that the reader needs, whatever the ELF class.
struct TSectionHeader {
  uint32_t NameOffset = 0;
  uint32_t Type = 0;
  uint64_t Offset = 0;
  uint64_t Size = 0;
  uint32_t Link = 0;
};

// Widens the 32-bit fields, so the code after this handles a single form.
template <class Shdr>
bool ReadSectionHeaderAs(const TByteSource& file, uint64_t at, TSectionHeader& header) {
  Shdr raw{};
  if (!file.ReadAt(at, &raw, sizeof raw)) return false;
  header = {raw.sh_name, raw.sh_type, raw.sh_offset, raw.sh_size, raw.sh_link};
  return true;
}

struct TElfLayout {
  bool Is64 = false;
  uint64_t SectionTable = 0;
  uint64_t EntrySize = 0;
  uint64_t Count = 0;
  uint64_t NamesIndex = 0;

  // The product cannot overflow once ReadLayoutAs has checked that Count entries fit in the file.
  bool Section(const TByteSource& file, uint64_t index, TSectionHeader& header) const {
    if (index >= Count) return false;
    const uint64_t at = SectionTable + index * EntrySize;
    return Is64 ? ReadSectionHeaderAs<Elf64_Shdr>(file, at, header)
                : ReadSectionHeaderAs<Elf32_Shdr>(file, at, header);
  }
};

template <class Ehdr, class Shdr>
std::optional<TElfLayout> ReadLayoutAs(const TByteSource& file, bool is64) {
  Ehdr raw{};
  if (!file.ReadAt(0, &raw, sizeof raw)) return std::nullopt;
  // Entries may be larger than the structure, and the table is then stepped by their stated size.
  // Refusing smaller ones also keeps EntrySize from being zero in the division below.
  if (raw.e_shoff == 0 || raw.e_shentsize < sizeof(Shdr)) return std::nullopt;
  TElfLayout layout{is64, raw.e_shoff, raw.e_shentsize, raw.e_shnum, raw.e_shstrndx};
  // Past the small-number range the real count and index live in section 0.
  if (layout.Count == 0 || layout.NamesIndex == SHN_XINDEX) {
    TSectionHeader first;
    // Section() refuses an index at or above Count, so a count of 1 lets section 0 be read before
    // the real count is known. A file with 70000 sections has e_shnum 0 and the 70000 in that
    // section's size.
    layout.Count = 1;
    if (!layout.Section(file, 0, first)) return std::nullopt;
    if (raw.e_shnum == 0)
      layout.Count = first.Size;
    else
      layout.Count = raw.e_shnum;
    if (layout.NamesIndex == SHN_XINDEX) layout.NamesIndex = first.Link;
  }
  // The whole table must lie inside the file.
  if (layout.SectionTable > file.Size() ||
      layout.Count > (file.Size() - layout.SectionTable) / layout.EntrySize)
    return std::nullopt;
  return layout;
}

std::optional<TElfLayout> ReadLayout(const TByteSource& file) {
  unsigned char ident[EI_NIDENT];
  if (!file.ReadAt(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return std::nullopt;
  if (ident[EI_DATA] != ELFDATA2LSB) return std::nullopt;
  if (ident[EI_CLASS] == ELFCLASS64) return ReadLayoutAs<Elf64_Ehdr, Elf64_Shdr>(file, true);
  if (ident[EI_CLASS] == ELFCLASS32) return ReadLayoutAs<Elf32_Ehdr, Elf32_Shdr>(file, false);
  return std::nullopt;
}

// The terminator is compared too, so looking for ".rsrc" reads 6 bytes and does not match
// ".rsrc1".
bool NameIs(const TByteSource& file, const TSectionHeader& names, uint32_t offset, std::string_view wanted) {
  // The name plus its terminating NUL must lie inside the names section.
  if (offset > names.Size || names.Size - offset < wanted.size() + 1) return false;
  std::string text(wanted.size() + 1, '\0');
  if (!file.ReadAt(names.Offset + offset, text.data(), text.size())) return false;
  return text.back() == '\0' && std::string_view(text.data(), wanted.size()) == wanted;
}

}  // namespace

std::optional<std::vector<BYTE>> ReadElfSection(const TByteSource& File, std::string_view Name) {
  const std::optional<TElfLayout> layout = ReadLayout(File);
  TSectionHeader names;
  if (!layout || !layout->Section(File, layout->NamesIndex, names) || names.Type == SHT_NOBITS)
    return std::nullopt;
  for (uint64_t index = 0; index < layout->Count; ++index) {
    TSectionHeader section;
    if (!layout->Section(File, index, section)) return std::nullopt;
    // A section without bytes in the file is passed over, and the search goes on to later ones of
    // the same name.
    if (section.Type == SHT_NOBITS || !NameIs(File, names, section.NameOffset, Name)) continue;
    // Checked before the vector is made, so a damaged size cannot ask for a huge allocation. The
    // first match decides: if its range is bad, no later section is tried. A size of 0 gives an
    // empty vector, not nullopt.
    if (section.Offset > File.Size() || File.Size() - section.Offset < section.Size) return std::nullopt;
    std::vector<BYTE> contents(static_cast<size_t>(section.Size));
    if (!File.ReadAt(section.Offset, contents.data(), contents.size())) return std::nullopt;
    return contents;
  }
  return std::nullopt;
}
