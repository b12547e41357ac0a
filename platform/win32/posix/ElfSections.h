// The sections of an ELF file, where the stand-in's binaries carry their compiled resources,
// read safely from files or buffers whatever their bytes. The platform's own, never exported
// to plug-ins.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi/Windows.h"

#pragma GCC visibility push(hidden)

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
  // Path is UTF-8.
  explicit TFileByteSource(const std::string& Path);
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t Offset, void* Out, size_t Count) const override;

 private:
  mutable std::ifstream file_;  // reading moves its position, which is no state of the source
  uint64_t size_ = 0;
};

// The contents of the named section of a little-endian ELF file (32 or 64 bits); empty when
// the file is no such ELF file, is damaged, or has no section of that name with contents.
std::optional<std::vector<BYTE>> ReadElfSection(const TByteSource& File, std::string_view Name);

// The section where a binary carries its compiled resources.
inline constexpr std::string_view ResourceSectionName = ".rsrc";

#pragma GCC visibility pop
