// The page's HTML, CSS and JavaScript, built into idehost from host/serve/page/.
#pragma once

#include <optional>
#include <string_view>

namespace idehost {

// The text of a file of the page by its name ("index.html"), or nothing.
std::optional<std::string_view> FindPageFile(std::string_view Name);

}  // namespace idehost
