// Reading back what the host's SVG pictures draw, for tests of what shows.
#pragma once

#include <optional>
#include <regex>
#include <string>

#include "host/ui/Svg.h"

// The rectangle that clips the picture's text element holding exactly Text (no regex
// characters), or nothing when that text is not clipped.
inline std::optional<idehost::TSvgRect> ClipOfText(const std::string& Svg, const std::string& Text) {
  const std::regex clipped(
      R"re(<clipPath id="(\w+)"><rect x="(-?\d+)" y="(-?\d+)" width="(\d+)" height="(\d+)"/></clipPath>\n)re"
      R"re(<g clip-path="url\(#\1\)"><text[^>]*>)re" +
      Text + "</text></g>");
  std::smatch match;
  if (!std::regex_search(Svg, match, clipped)) return std::nullopt;
  return idehost::TSvgRect{std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4]),
                           std::stoi(match[5])};
}

// Whether Inner lies within Outer.
inline bool Within(const idehost::TSvgRect& Inner, const idehost::TSvgRect& Outer) {
  return Inner.X >= Outer.X && Inner.Y >= Outer.Y && Inner.X + Inner.Width <= Outer.X + Outer.Width &&
         Inner.Y + Inner.Height <= Outer.Y + Outer.Height;
}
