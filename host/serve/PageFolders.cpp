#include "host/serve/PageFolders.h"

#include <algorithm>

#include "host/files/Utf8Path.h"
#include "host/face/IDEFace.h"
#include "platformhost/FileChecks.h"

namespace idehost {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<fs::path> PermittedFolders(const TIDEFace& IDE) {
  std::vector<fs::path> folders;
  std::error_code error;
  if (!IDE.Settings().ProjectFile.empty())
    if (fs::path project = fs::canonical(fs::absolute(Utf8Path(IDE.Settings().ProjectFile)).parent_path(), error); !error)
      folders.push_back(std::move(project));
  if (fs::path working = fs::canonical(fs::current_path(), error); !error) folders.push_back(std::move(working));
  return folders;
}

namespace {

// A path's name in UTF-8 on either system (string() is in the ANSI code page on Windows).
std::string Utf8Name(const fs::path& Path) {
  const std::u8string name = Path.u8string();
  return {name.begin(), name.end()};
}

constexpr size_t MaxListedFiles = 2000;
constexpr size_t MaxVisitedEntries = 50000;  // a working folder may be a whole home folder

bool IsUnit(const fs::path& Path) {
  static const char* const Extensions[] = {".pas", ".dpr", ".dpk", ".inc"};
  std::string extension = Utf8Name(Path.extension());
  for (char& c : extension) c = AsciiLower(c);
  for (const char* known : Extensions)
    if (extension == known) return true;
  return false;
}

bool IsSkippedFolder(const fs::path& Folder) {
  const std::string name = Utf8Name(Folder.filename());
  return name.starts_with('.') || name.starts_with("build");
}

constexpr const char* OutsideRefusal = "only files below the working folder or the project's folder open";

TOpenableFile Openable(const TIDEFace& IDE, const std::vector<fs::path>& Folders, const std::string& Path) {
  if (Path.empty()) return {{}, "open needs a path"};
  // The system would read the name only up to it.
  if (Path.find('\0') != std::string::npos) return {{}, "there is no such file"};
  std::error_code error;
  // A path that names no place below the folders is not looked up at all: a refusal tells
  // nothing of what lies outside, and no other machine's share is reached.
  const fs::path absolute = fs::absolute(Utf8Path(Path), error);
  if (error || !LiesBelow(absolute.lexically_normal(), Folders)) return {{}, OutsideRefusal};
  // Resolved whole: "missing/../x" is no file, and a link counts by where it leads, also to
  // a missing file.
  const fs::path file = fs::canonical(absolute, error);
  if (error)
    return {{}, LiesBelow(fs::weakly_canonical(absolute, error), Folders) ? "there is no such file" : OutsideRefusal};
  if (!LiesBelow(file, Folders)) return {{}, OutsideRefusal};
  const fs::file_status status = fs::status(file, error);
  if (!fs::is_regular_file(status)) return {{}, "there is no such file"};
  const uintmax_t size = fs::file_size(file, error);
  if (!error && size > IDE.Settings().MaxUnitBytes)
    return {{}, Path + " is " + ByteAmount(size) + ", over the limit of units of " +
                    ByteAmount(IDE.Settings().MaxUnitBytes) + " (--max-unit-size)"};
  return {IDE.DisplayName(Utf8ToString(Utf8Name(file))), {}};
}

}  // namespace

TOpenableFile OpenableFile(const TIDEFace& IDE, const std::string& Path) {
  return Openable(IDE, PermittedFolders(IDE), Path);
}

json OpenableFiles(const TIDEFace& IDE) {
  std::vector<std::string> listed;
  size_t visited = 0;
  bool truncated = false;
  const std::vector<fs::path> folders = PermittedFolders(IDE);
  for (const fs::path& folder : folders) {
    const size_t folderStart = listed.size();
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
      if (++visited > MaxVisitedEntries || listed.size() == MaxListedFiles) {
        truncated = true;
        break;
      }
      if (entry->is_directory() && IsSkippedFolder(entry->path())) {
        entry.disable_recursion_pending();
        continue;
      }
      if (!IsUnit(entry->path())) continue;
      TOpenableFile file = Openable(IDE, folders, Utf8Name(entry->path()));
      if (file.Refusal.empty() && std::find(listed.begin(), listed.end(), file.Name) == listed.end())
        listed.push_back(std::move(file.Name));
    }
    std::sort(listed.begin() + static_cast<ptrdiff_t>(folderStart), listed.end());
    if (truncated) break;
  }
  return {{"files", listed}, {"truncated", truncated}};
}

}  // namespace idehost
