// The file behind a module handle, and the sections of an ELF file, read safely from
// files or buffers whatever their bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/Windows.h"

// Random-access bytes that are never read past their end.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies Count bytes from Offset into Out; false, with Out untouched, when they do not all fit.
  virtual bool ReadAt(uint64_t Offset, void* Out, size_t Count) const = 0;
};

// Bytes of a buffer the caller keeps alive.
class TMemoryByteSource : public TByteSource {
 public:
  TMemoryByteSource(const void* Data, size_t Size) : data_(static_cast<const BYTE*>(Data)), size_(Size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t Offset, void* Out, size_t Count) const override;

 private:
  const BYTE* data_;
  size_t size_;
};

// Bytes of a file, read as they are asked for; an unreadable file has size 0.
class TFileByteSource : public TByteSource {
 public:
  explicit TFileByteSource(const std::string& Path);
  ~TFileByteSource() override;
  TFileByteSource(const TFileByteSource&) = delete;
  TFileByteSource& operator=(const TFileByteSource&) = delete;
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t Offset, void* Out, size_t Count) const override;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// The contents of the named section of a little-endian ELF file (32 or 64 bits); empty when
// the file is no such ELF file, is damaged, or has no section of that name with contents.
std::optional<std::vector<BYTE>> ReadElfSection(const TByteSource& File, std::string_view Name);

// The section where a binary carries its compiled resources.
inline constexpr std::string_view ResourceSectionName = ".rsrc";

// The full path (UTF-8) of the loaded module whose handle this is; null stands for the
// executable. Empty when the handle is no loaded module.
std::optional<std::string> ModuleFilePath(HMODULE Module);
