// Temporary files for tests, all in the build tree's folder for them. ctest runs tests as
// separate processes side by side, so a name is unique to the process and the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// The tests' own temporary folder, made when missing. Absolute as the system writes it
// (Windows: with its drive and backslashes), as the code under test makes the paths it names.
inline const std::filesystem::path& TestTempFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path made = std::filesystem::absolute(TRACEPIN_TEST_TEMP_DIR);
    std::filesystem::create_directories(made);
    return made;
  }();
  return folder;
}

// "Suite.Test-PID-", the suite and test of a parameterised test ("Leftovers/CleanRun") kept
// in one name.
inline std::string TempNamePrefix() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string owner = test ? std::string(test->test_suite_name()) + "." + test->name() : "global";
  std::replace(owner.begin(), owner.end(), '/', '_');
  return owner + "-" + std::to_string(getpid()) + "-";
}

// A file of that name for the running test; the test removes it.
inline std::string UniqueTempPath(const std::string& Name) {
  return (TestTempFolder() / (TempNamePrefix() + Name)).string();
}

// A new, empty folder of the running test; the test removes it.
inline std::filesystem::path MakeTempFolder(const std::string& Prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder = TestTempFolder() / (TempNamePrefix() + Prefix + std::to_string(attempt));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder;
  }
  throw std::runtime_error("no temporary folder for " + Prefix);
}

// Removes a hive file a test's host kept, and the lock file the host takes beside it.
inline void RemoveHiveFile(const std::filesystem::path& File) {
  std::error_code ignored;
  std::filesystem::remove_all(File, ignored);
  std::filesystem::remove(File.string() + ".lock", ignored);
}

// A file's bytes as they are on disk; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
