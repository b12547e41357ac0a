#include "host/serve/PageFolders.h"

#include <algorithm>

#include "host/files/Utf8Path.h"
#include "host/process/IDE.h"

namespace idehost {

namespace {

using nlohmann::json;

constexpr size_t MaxListedFiles = 2000;
constexpr size_t MaxVisitedEntries = 50000;  // a working folder may be a whole home folder

bool IsUnit(const std::filesystem::path& Path) {
  static const char* const Extensions[] = {".pas", ".dpr", ".dpk", ".inc"};
  std::string extension = Path.extension().string();
  for (char& c : extension) c = AsciiLower(c);
  for (const char* known : Extensions)
    if (extension == known) return true;
  return false;
}

}  // namespace

std::vector<std::filesystem::path> PermittedFolders(const TIDEHost& IDE) {
  std::vector<std::filesystem::path> folders{std::filesystem::current_path()};
  if (!IDE.Settings().ProjectFile.empty())
    folders.push_back(std::filesystem::absolute(IDE.Settings().ProjectFile).parent_path());
  for (std::filesystem::path& folder : folders) folder = std::filesystem::weakly_canonical(folder);
  return folders;
}

// When it is a file below a permitted folder once every link and ".." is resolved.
TOpenableFile OpenableFile(const TIDEHost& IDE, const std::string& Path) {
  if (Path.empty()) return {{}, "open needs a path"};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(Path, error);
  const std::filesystem::path file = error ? absolute : std::filesystem::weakly_canonical(absolute, error);
  bool permitted = false;
  for (const std::filesystem::path& folder : PermittedFolders(IDE)) permitted = permitted || IsBelowFolder(file, folder);
  if (error || !permitted) return {{}, "only files below the working folder or the project's folder open"};
  if (!std::filesystem::is_regular_file(file, error)) return {{}, "there is no such file"};
  return {IDE.DisplayName(Utf8ToString(file.string())), {}};
}

json OpenableFiles(const TIDEHost& IDE) {
  json list = json::array();
  std::vector<std::string> seen;
  for (const std::filesystem::path& folder : PermittedFolders(IDE)) {
    std::error_code error;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    size_t visited = 0;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, options, error);
         !error && entry != std::filesystem::recursive_directory_iterator() && seen.size() < MaxListedFiles &&
         ++visited <= MaxVisitedEntries;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (entry->is_directory() && (name.starts_with('.') || name.starts_with("build"))) {
        entry.disable_recursion_pending();
        continue;
      }
      if (!entry->is_regular_file() || !IsUnit(entry->path())) continue;
      std::string shown = IDE.DisplayName(Utf8ToString(entry->path().string()));
      if (std::find(seen.begin(), seen.end(), shown) == seen.end()) seen.push_back(std::move(shown));
    }
  }
  std::sort(seen.begin(), seen.end());
  for (const std::string& name : seen) list.push_back(name);
  return list;
}

}  // namespace idehost
