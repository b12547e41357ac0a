// Temporary files for tests. ctest runs tests as separate processes side by side, so a name
// is unique to the process and the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string UniqueTempPath(const std::string& Name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string owner = test ? std::string(test->test_suite_name()) + "." + test->name() : "global";
  return testing::TempDir() + owner + "-" + std::to_string(getpid()) + "-" + Name;
}

// A file's bytes as they are on disk; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
