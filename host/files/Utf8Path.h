// File names as the host keeps them, in UTF-8. A path's string() is UTF-8 already; a path made
// from a narrow string would read it in the ANSI code page on Windows, so one is made here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace idehost {

inline std::filesystem::path Utf8Path(std::string_view Text) {
  return std::filesystem::path(std::u8string(Text.begin(), Text.end()));
}

// True when Path names something inside Folder, both absolute and without "." or "..".
inline bool IsBelowFolder(const std::filesystem::path& Path, const std::filesystem::path& Folder) {
  const std::filesystem::path relative = Path.lexically_relative(Folder);
  return !relative.empty() && *relative.begin() != ".." && !relative.is_absolute();
}

}  // namespace idehost
