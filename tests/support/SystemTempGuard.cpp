// Each test process gets a system temporary folder of its own in the build tree, empty as it
// starts, and fails when anything is left in it: the tests' temporaries belong in
// TestTempFolder(), and what the code under test leaves in the system's folder would stay on
// the machine.
#include <unistd.h>

#include "tests/support/PlatformSupport.h"
#include "tests/support/TempFiles.h"

namespace {

namespace fs = std::filesystem;

class TSystemTempGuard : public testing::Environment {
 public:
  void SetUp() override {
    folder_ = TestTempFolder() / ("system-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Where POSIX, Windows and the test framework look for it.
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEST_TMPDIR"}) SetEnvironment(name, folder_.string());
  }

  void TearDown() override {
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
      left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << "left in the system's temporary folder: " << testing::PrintToString(left);
    fs::remove_all(folder_);
  }

 private:
  fs::path folder_;
};

[[maybe_unused]] const testing::Environment* const Guard = testing::AddGlobalTestEnvironment(new TSystemTempGuard);

}  // namespace
