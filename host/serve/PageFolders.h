// The folders the page may open files from, the project's folder and the working folder, and
// what File > Open lists of them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace idehost {

class TIDEFace;

// Resolved, the project's folder first; a folder that does not exist is left out.
std::vector<std::filesystem::path> PermittedFolders(const TIDEFace& IDE);

// A path from the page as the open line names it, or why the page does not open it.
struct TOpenableFile {
  std::string Name;
  std::string Refusal;  // empty when it opens
};
// It opens when, every part existing and every link followed, it is a regular file below a
// permitted folder and within the size limit of units.
TOpenableFile OpenableFile(const TIDEFace& IDE, const std::string& Path);

// {"files": [names the open line takes], "truncated": whether the walk stopped at its limit}:
// the units that would open, the project's folder walked first, then the working folder,
// hidden folders and build folders skipped.
nlohmann::json OpenableFiles(const TIDEFace& IDE);

}  // namespace idehost
