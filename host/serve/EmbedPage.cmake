# Writes OUTPUT: a C++ file that holds each file of DIR as bytes, found by its name.
file(GLOB FILES RELATIVE ${DIR} ${DIR}/*)
list(SORT FILES)
set(table "")
set(arrays "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ ${DIR}/${name} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND arrays "const char File${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", std::string_view(File${index}, sizeof File${index})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new "// Generated from host/serve/page/ at build time.
#include \"host/serve/PageFiles.h\"

#include <utility>

namespace idehost {
namespace {
${arrays}
const std::pair<std::string_view, std::string_view> Files[] = {
${table}};
}  // namespace

std::optional<std::string_view> FindPageFile(std::string_view Name) {
  for (const auto& [name, text] : Files)
    if (name == Name) return text;
  return std::nullopt;
}

}  // namespace idehost
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
