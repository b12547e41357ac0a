// What a read of a whole file checks on either system: its size against the limit, and that
// its resolved path lies below a permitted folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline std::string ByteAmount(uint64_t Bytes) {
  constexpr uint64_t MiB = 1024 * 1024;
  if (Bytes < MiB) return std::to_string(Bytes) + (Bytes == 1 ? " byte" : " bytes");
  // Rounded up to a tenth, so an amount over a limit never reads as the limit.
  uint64_t whole = Bytes / MiB, tenths = (Bytes % MiB * 10 + MiB - 1) / MiB;
  if (tenths == 10) {
    ++whole;
    tenths = 0;
  }
  return std::to_string(whole) + (tenths ? "." + std::to_string(tenths) : "") + " MiB";
}

inline std::string OverLimitReason(uint64_t Size, uint64_t MaxBytes) {
  return "It is " + ByteAmount(Size) + ", over the limit of " + ByteAmount(MaxBytes);
}

inline constexpr const char* OutsideReason = "It lies outside the folders files are opened from";

// Both paths absolute and resolved, so no ".." or link is left in them.
inline bool LiesBelow(const std::filesystem::path& File, const std::vector<std::filesystem::path>& Folders) {
  for (const std::filesystem::path& folder : Folders) {
    const std::filesystem::path relative = File.lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != ".." && relative != "." && !relative.is_absolute()) return true;
  }
  return false;
}
