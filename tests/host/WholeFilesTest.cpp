// Reading a whole file within limits: no bigger than allowed, and when confined to folders,
// never from outside them however the path is written or swapped while it is opened.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>

#include "platformhost/WholeFiles.h"
#include "tests/support/TempFiles.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;

// What a read came to, as the tables name it, and why it failed.
enum class TRead { Done, Missing, Failed };
struct TReadOutcome {
  TRead Status;
  std::string Reason;
};
TReadOutcome ReadOutcome(const fs::path& File, std::string& Text, const TReadLimits& Limits = {}) {
  try {
    return {ReadWholeFile(File, Text, Limits) ? TRead::Done : TRead::Missing, {}};
  } catch (const EFileSystemError& error) {
    return {TRead::Failed, StringToUtf8(error.Message())};
  }
}

// A working folder holding Inside.pas, beside a folder outside holding Outside.pas.
class TConfinedFolders : public testing::Test {
 protected:
  TConfinedFolders() : root_(MakeTempFolder("confined")), work_(root_ / "work"), outside_(root_ / "outside") {
    fs::create_directories(work_ / "sub");
    fs::create_directories(outside_);
    std::ofstream(work_ / "sub" / "Inside.pas") << "inside";
    std::ofstream(outside_ / "Outside.pas") << "OUTSIDE";
  }
  ~TConfinedFolders() override { fs::remove_all(root_); }

  TReadOutcome ReadConfined(const fs::path& File, std::string& Text) {
    return ReadOutcome(File, Text, {UINT64_MAX, {work_}});
  }

  const fs::path root_, work_, outside_;
};

TEST_F(TConfinedFolders, ReadsOnlyWhatLiesBelowItsFolders) {
  const struct {
    const char* Name;
    fs::path File;
    TRead Status;
  } cases[] = {
      {"a file below", work_ / "sub" / "Inside.pas", TRead::Done},
      {"a file climbing out", work_ / "sub" / ".." / ".." / "outside" / "Outside.pas", TRead::Failed},
      {"a missing folder climbed out of", work_ / "missing" / ".." / "sub" / "Inside.pas", TRead::Missing},
      {"a missing file", work_ / "Missing.pas", TRead::Missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = "before";
    const TReadOutcome read = ReadConfined(c.File, text);
    EXPECT_EQ(read.Status, c.Status) << read.Reason;
    EXPECT_EQ(text, c.Status == TRead::Done ? "inside" : "before");
  }
}

#ifndef _WIN32
// Links count by where they lead, whichever part of the path they are.
TEST_F(TConfinedFolders, LinksCountByWhereTheyLead) {
  fs::create_symlink(outside_ / "Outside.pas", work_ / "link.pas");
  fs::create_directory_symlink(outside_, work_ / "linked");
  fs::create_symlink(work_ / "sub" / "Inside.pas", work_ / "inner.pas");
  const struct {
    const char* Name;
    fs::path File;
    TRead Status;
  } cases[] = {
      {"a link to a file outside", work_ / "link.pas", TRead::Failed},
      {"a missing folder before a link outside", work_ / "missing" / ".." / "link.pas", TRead::Missing},
      {"a link to a folder outside", work_ / "linked" / "Outside.pas", TRead::Failed},
      {"a link to a file inside", work_ / "inner.pas", TRead::Done},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = "before";
    const TReadOutcome read = ReadConfined(c.File, text);
    EXPECT_EQ(read.Status, c.Status) << read.Reason;
    EXPECT_EQ(text, c.Status == TRead::Done ? "inside" : "before");
  }
  // Unconfined, a link is followed wherever it leads.
  std::string text;
  EXPECT_EQ(ReadOutcome(work_ / "link.pas", text).Status, TRead::Done);
  EXPECT_EQ(text, "OUTSIDE");
}

// A name switched between a file inside and a link outside while it is read: the check and
// the read are of one handle, so the outside content never comes back.
TEST_F(TConfinedFolders, ASwapWhileOpeningNeverReadsOutside) {
  const fs::path name = work_ / "swapped.pas";
  std::ofstream(name) << "inside";
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    for (int swap = 0; swap < 400; ++swap) {
      const fs::path next = work_ / ".next";
      if (swap % 2 == 0)
        fs::create_symlink(outside_ / "Outside.pas", next);
      else
        std::ofstream(next) << "inside";
      fs::rename(next, name);  // the name always exists, as one or the other
    }
    done = true;
  });
  while (!done) {
    std::string text;
    if (ReadConfined(name, text).Status == TRead::Done) {
      EXPECT_NE(text, "OUTSIDE");
    }
  }
  swapper.join();
  std::string text;
  EXPECT_EQ(ReadConfined(name, text).Status, TRead::Done);  // the last swap leaves a file
}
#endif

TEST_F(TConfinedFolders, AFileOverTheLimitIsRefusedUnread) {
  const fs::path file = work_ / "Big.pas";
  std::ofstream(file) << std::string(1000, 'x');
  const struct {
    uint64_t Limit;
    TRead Status;
    const char* Reason;
  } cases[] = {
      {1000, TRead::Done, ""},
      {999, TRead::Failed, "It is 1000 bytes, over the limit of 999 bytes"},
  };
  for (const auto& c : cases) {
    std::string text = "before";
    const TReadOutcome read = ReadOutcome(file, text, {c.Limit, {}});
    EXPECT_EQ(read.Status, c.Status) << c.Limit;
    EXPECT_EQ(read.Reason, c.Reason);
    EXPECT_EQ(text.size(), c.Status == TRead::Done ? 1000u : 6u);
  }
  // Sizes from a MiB on are said in MiB, rounded up to a tenth.
  fs::resize_file(file, (uint64_t{300} << 20) + 1);
  std::string text;
  EXPECT_EQ(ReadOutcome(file, text, {uint64_t{256} << 20, {}}).Reason, "It is 300.1 MiB, over the limit of 256 MiB");
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// The process's address space in use now, in bytes.
uint64_t AddressSpaceInUse() {
  uint64_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Out of memory while a file is read, its descriptor is closed all the same. The address
// space is bounded in a child process, so the allocation fails there without troubling this.
TEST_F(TConfinedFolders, AReadOutOfMemoryClosesItsFile) {
  const fs::path file = work_ / "Huge.pas";
  std::ofstream(file).close();
  fs::resize_file(file, uint64_t{8} << 30);  // sparse: nothing on disk
  EXPECT_EXIT(
      {
        std::string text;
        const int before = OpenDescriptors();
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = AddressSpaceInUse() + (uint64_t{1} << 30);
        setrlimit(RLIMIT_AS, &limit);
        bool outOfMemory = false;
        try {
          ReadWholeFile(file, text);
        } catch (const std::bad_alloc&) {
          outOfMemory = true;
        }
        std::exit(outOfMemory && OpenDescriptors() == before ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
