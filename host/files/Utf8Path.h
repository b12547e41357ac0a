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

}  // namespace idehost
