// The folders the page may open files from, the working folder and the project's, and what
// File > Open lists of them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace idehost {

class TIDEHost;

std::vector<std::filesystem::path> PermittedFolders(const TIDEHost& IDE);

// A path from the page as the open line names it, or why the page does not open it.
struct TOpenableFile {
  std::string Name;
  std::string Refusal;  // empty when it opens
};
TOpenableFile OpenableFile(const TIDEHost& IDE, const std::string& Path);

// The units below the permitted folders, by the names the open line takes.
nlohmann::json OpenableFiles(const TIDEHost& IDE);

}  // namespace idehost
