/*
 * Reads a named section out of an ELF file and finds the path of the file behind a module handle.
 * Section reading goes through a byte source, in memory or on disk, that refuses ranges outside
 * its data. The ELF header is first reduced to a layout common to both classes, after which
 * section headers are read by index and their names compared. Malformed input gives an empty
 * result.
 */
#include "platform/win32/ModuleFile.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/System.h"

bool TMemoryByteSource::ReadAt(uint64_t Offset, void* Out, size_t Count) const {
  // Subtracting after the first test avoids the overflow that Offset + Count could have.
  if (Offset > size_ || size_ - Offset < Count) return false;
  if (Count) std::memcpy(Out, data_ + Offset, Count);
  return true;
}

// When the file cannot be opened or is not a regular one, size_ is left as it was.
TFileByteSource::TFileByteSource(const std::string& Path) {
  fd_ = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode))
    size_ = static_cast<uint64_t>(info.st_size);
}

TFileByteSource::~TFileByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool TFileByteSource::ReadAt(uint64_t Offset, void* Out, size_t Count) const {
  if (Offset > size_ || size_ - Offset < Count) return false;
  auto* out = static_cast<BYTE*>(Out);
  for (size_t done = 0; done < Count;) {
    // pread may deliver fewer bytes than asked, hence the loop; 0 means the file has become
    // shorter than the size taken at opening.
    const ssize_t got = ::pread(fd_, out + done, Count - done, static_cast<off_t>(Offset + done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

namespace {

// The fields of a section header that the reader needs, whatever the ELF class.
struct TSectionHeader {
  uint32_t NameOffset = 0;
  uint32_t Type = 0;
  uint64_t Offset = 0;
  uint64_t Size = 0;
  uint32_t Link = 0;
};

// Copies into a local structure, so the header may lie at any alignment in the file.
template <class Shdr>
bool ReadSectionHeaderAs(const TByteSource& file, uint64_t at, TSectionHeader& header) {
  Shdr raw{};
  if (!file.ReadAt(at, &raw, sizeof raw)) return false;
  header = {raw.sh_name, raw.sh_type, raw.sh_offset, raw.sh_size, raw.sh_link};
  return true;
}

// Where the section headers lie, with both ELF classes widened to the same types.
struct TElfLayout {
  bool Is64 = false;
  uint64_t SectionTable = 0;
  uint64_t EntrySize = 0;
  uint64_t Count = 0;
  uint64_t NamesIndex = 0;

  // False when index is not below Count, so Count must be set before any header is read.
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
  // The minimum entry size also keeps EntrySize above zero for the division below.
  if (raw.e_shoff == 0 || raw.e_shentsize < sizeof(Shdr)) return std::nullopt;
  TElfLayout layout{is64, raw.e_shoff, raw.e_shentsize, raw.e_shnum, raw.e_shstrndx};
  // Past the small-number range the real count and index live in section 0.
  if (layout.Count == 0 || layout.NamesIndex == SHN_XINDEX) {
    TSectionHeader first;
    // Lets Section accept index 0 while the real count is still unknown.
    layout.Count = 1;
    if (!layout.Section(file, 0, first)) return std::nullopt;
    // The two escapes are independent: a count of 0 takes the real one from section 0's size, and
    // SHN_XINDEX takes the names index from its link.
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
  // The headers are copied as they stand, without swapping bytes, so big-endian files are refused.
  if (ident[EI_DATA] != ELFDATA2LSB) return std::nullopt;
  if (ident[EI_CLASS] == ELFCLASS64) return ReadLayoutAs<Elf64_Ehdr, Elf64_Shdr>(file, true);
  if (ident[EI_CLASS] == ELFCLASS32) return ReadLayoutAs<Elf32_Ehdr, Elf32_Shdr>(file, false);
  return std::nullopt;
}

bool NameIs(const TByteSource& file, const TSectionHeader& names, uint32_t offset, std::string_view wanted) {
  // The name plus its terminating NUL must lie inside the names section.
  if (offset > names.Size || names.Size - offset < wanted.size() + 1) return false;
  // Reading one byte more tells a full match from a prefix: for ".abc", a stored ".abcd" ends in
  // 'd' instead of NUL and is refused.
  std::string text(wanted.size() + 1, '\0');
  if (!file.ReadAt(names.Offset + offset, text.data(), text.size())) return false;
  return text.back() == '\0' && std::string_view(text.data(), wanted.size()) == wanted;
}

}  // namespace

std::optional<std::vector<BYTE>> ReadElfSection(const TByteSource& File, std::string_view Name) {
  const std::optional<TElfLayout> layout = ReadLayout(File);
  TSectionHeader names;
  // A SHT_NOBITS section occupies no bytes in the file, so it can supply neither names nor
  // contents.
  if (!layout || !layout->Section(File, layout->NamesIndex, names) || names.Type == SHT_NOBITS)
    return std::nullopt;
  for (uint64_t index = 0; index < layout->Count; ++index) {
    TSectionHeader section;
    if (!layout->Section(File, index, section)) return std::nullopt;
    if (section.Type == SHT_NOBITS || !NameIs(File, names, section.NameOffset, Name)) continue;
    // Checked before the vector is allocated, so a false size in the header cannot ask for more
    // memory than the file is long.
    if (section.Offset > File.Size() || File.Size() - section.Offset < section.Size) return std::nullopt;
    std::vector<BYTE> contents(static_cast<size_t>(section.Size));
    if (!File.ReadAt(section.Offset, contents.data(), contents.size())) return std::nullopt;
    return contents;
  }
  return std::nullopt;
}

namespace {

// Resolves links and relative parts; a path that realpath cannot resolve is returned unchanged.
std::optional<std::string> AbsolutePath(const char* path) {
  if (!path || !*path) return std::nullopt;
  char resolved[PATH_MAX];
  if (::realpath(path, resolved)) return std::string(resolved);
  return std::string(path);
}

std::optional<std::string> ExecutablePath() {
  char path[PATH_MAX];
  // readlink writes no NUL, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::nullopt;
  return std::string(path, static_cast<size_t>(length));
}

}  // namespace

// Null takes the executable's path at once; other handles are looked up in the dynamic linker,
// which also supplies the link map entry holding the file name.
std::optional<std::string> ModuleFilePath(HMODULE Module) {
  if (!Module) return ExecutablePath();
  Dl_info info{};
  link_map* map = nullptr;
  // dladdr1 accepts any address within a loaded module, which is why the base is compared next.
  if (!::dladdr1(Module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return std::nullopt;
  // A handle is the base of a module, not any address inside one.
  if (info.dli_fbase != static_cast<void*>(Module)) return std::nullopt;
  // The executable's own entry has no name.
  if (!map || !map->l_name || !*map->l_name) return ExecutablePath();
  return AbsolutePath(map->l_name);
}

// Gives 0 when the module is unknown or there is no buffer to write to. Lengths count UTF-16
// units, since the path is converted from UTF-8 first.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  const std::optional<std::string> path = ModuleFilePath(hModule);
  if (!path || !lpFilename || nSize == 0) return 0;
  const String name = Utf8ToString(*path);
  // Too small a buffer gets the name cut to nSize - 1 characters and its NUL, and the
  // result is nSize.
  if (name.size() >= nSize) {
    // A 10-character name with nSize 10 keeps 9 characters and returns 10; with nSize 11 it fits
    // whole and also returns 10, so callers detect a cut by comparing the result with nSize.
    std::copy_n(name.data(), nSize - 1, lpFilename);
    lpFilename[nSize - 1] = 0;
    return nSize;
  }
  std::copy(name.begin(), name.end(), lpFilename);
  lpFilename[name.size()] = 0;
  return static_cast<DWORD>(name.size());
}
