// Whole files through POSIX calls.
#include "platformhost/WholeFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#ifdef SYS_openat2
#include <linux/openat2.h>
#endif

#include "platformhost/FileChecks.h"

namespace {

namespace fs = std::filesystem;

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

// A temporary file beside the target; removed again unless it was renamed into place.
class TTempFile {
 public:
  explicit TTempFile(std::string pattern) : path_(std::move(pattern)), fd_(mkstemp(path_.data())) {}
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (created_ && !renamed_) ::unlink(path_.c_str());
  }

  int Descriptor() const { return fd_; }
  bool Created() const { return created_; }
  // Closes the file, reporting a late write error, and gives the error number or 0.
  int Close() {
    const int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 ? 0 : errno;
  }
  int RenameTo(const fs::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    renamed_ = true;
    return 0;
  }

 private:
  std::string path_;
  int fd_;
  bool created_ = fd_ >= 0;
  bool renamed_ = false;
};

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

// Makes the rename itself durable; the file's content is already safe, so a failure here
// is not worth an error.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

[[noreturn]] void Fail(const std::string& reason) {
  throw EFileSystemError(Utf8ToString(reason));
}

[[noreturn]] void Fail(const std::string& step, int error) {
  Fail(step + ": " + ErrorText(error));
}

// The file a path names: itself, or at the end of its symbolic links, whether that file exists
// or not; none for a loop.
std::optional<fs::path> LinkTarget(fs::path path) {
  std::error_code error;
  for (int links = 0; links < 40; ++links) {
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
    const fs::path target = fs::read_symlink(path, error);
    if (error) return path;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return std::nullopt;
}

std::string TemporaryPattern(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  return (folder / ("." + file.filename().string() + ".XXXXXX")).string();
}

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid())) return user->pw_dir;
  return fs::current_path();
}


// A descriptor, closed when it goes.
class TDescriptor {
 public:
  explicit TDescriptor(int fd = -1) : fd_(fd) {}
  TDescriptor(TDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  TDescriptor& operator=(TDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~TDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void Fail(int error) {
  Fail(ErrorText(error));
}

// A file opened for reading; none when it is missing. The others fail.
TDescriptor OpenFailed(int error) {
  if (error == ENOENT || error == ENOTDIR) return TDescriptor();
  Fail(error);
}

// Without O_NONBLOCK opening a pipe would wait for a writer; the caller reads only a regular
// file, as a pipe or a device such as /dev/zero could be read without end.
constexpr int ReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

TDescriptor OpenByName(const fs::path& File) {
  const int fd = ::open(File.c_str(), ReadFlags);
  if (fd < 0) return OpenFailed(errno);
  return TDescriptor(fd);
}

[[noreturn]] void Outside() {
  Fail(OutsideReason);
}

// Opens Relative, a path without links, beneath Folder; a link or ".." met on the way that
// leads out of it fails. Nothing when the kernel has no openat2 (or a sandbox forbids it).
std::optional<TDescriptor> OpenBeneath(const fs::path& Folder, const fs::path& Relative) {
#ifdef SYS_openat2
  const TDescriptor folder(::open(Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) return OpenFailed(errno);
  open_how how{};
  how.flags = ReadFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, folder.Get(), Relative.c_str(), &how, sizeof how);
  if (fd >= 0) return TDescriptor(static_cast<int>(fd));
  if (errno == ENOSYS || errno == EPERM) return std::nullopt;
  if (errno == EXDEV || errno == ELOOP) Outside();
  return OpenFailed(errno);
#else
  (void)Folder;
  (void)Relative;
  return std::nullopt;
#endif
}

// Opens the resolved path without following a last link, then asks the system where the
// descriptor's file lies: a folder on the way swapped for a link shows there.
TDescriptor OpenResolved(const fs::path& Resolved, const std::vector<fs::path>& Folders) {
  const int fd = ::open(Resolved.c_str(), ReadFlags | O_NOFOLLOW);
  if (fd < 0 && errno == ELOOP) Outside();
  if (fd < 0) return OpenFailed(errno);
  TDescriptor opened(fd);
  std::error_code error;
  const fs::path actual = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  if (error) Fail("Cannot tell where it lies: " + error.message());
  if (!LiesBelow(actual, Folders)) Outside();
  return opened;
}

TDescriptor OpenBelow(const fs::path& File, const std::vector<fs::path>& Below) {
  std::error_code error;
  const fs::path resolved = fs::canonical(File, error);
  if (error) return OpenFailed(error.value());
  std::vector<fs::path> folders;
  for (const fs::path& folder : Below)
    if (fs::path real = fs::canonical(folder, error); !error) folders.push_back(std::move(real));
  const auto within = std::find_if(folders.begin(), folders.end(),
                                   [&](const fs::path& folder) { return LiesBelow(resolved, {folder}); });
  if (within == folders.end()) Outside();
  if (std::optional<TDescriptor> opened = OpenBeneath(*within, resolved.lexically_relative(*within)))
    return std::move(*opened);
  return OpenResolved(resolved, folders);
}

}  // namespace

bool ReadWholeFile(const fs::path& File, std::string& Text, const TReadLimits& Limits) {
  const TDescriptor opened = Limits.Below.empty() ? OpenByName(File) : OpenBelow(File, Limits.Below);
  if (opened.Get() < 0) return false;
  const int fd = opened.Get();
  struct stat status;
  if (::fstat(fd, &status) != 0) Fail(errno);
  if (S_ISDIR(status.st_mode)) Fail(EISDIR);
  if (!S_ISREG(status.st_mode)) Fail("not a regular file");
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  if (size > Limits.MaxBytes) Fail(OverLimitReason(size, Limits.MaxBytes));
  std::string text;
  text.reserve(static_cast<size_t>(std::min<uint64_t>(size, text.max_size())));
  char buffer[65536];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) Fail(errno);
    if (count == 0) break;
    // A file that grows while it is read is held to the limit too.
    if (text.size() + static_cast<size_t>(count) > Limits.MaxBytes)
      Fail(OverLimitReason(text.size() + static_cast<size_t>(count), Limits.MaxBytes));
    text.append(buffer, static_cast<size_t>(count));
  }
  Text = std::move(text);
  return true;
}

void ReplaceWholeFile(const fs::path& Path, std::string_view Text) {
  const std::optional<fs::path> named = LinkTarget(Path);
  if (!named) Fail("following the link: too many levels of links");
  const fs::path& File = *named;
  const fs::path folder = File.has_parent_path() ? File.parent_path() : fs::path(".");
  struct stat existing;
  const bool replacing = ::stat(File.c_str(), &existing) == 0;
  // Whatever the caller may do, a file without write permission stays as it is.
  if (replacing && (existing.st_mode & 0222) == 0)
    Fail("replacing: the file is read-only, so it is kept as it is");
  TTempFile temp(TemporaryPattern(File));
  if (!temp.Created()) Fail("cannot create a temporary file", errno);
  // A replaced file keeps its owner and permissions; a new one is private to the user (mkstemp's 0600).
  if (replacing) {
    struct stat made;
    if (::fstat(temp.Descriptor(), &made) == 0 && (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
        ::fchown(temp.Descriptor(), existing.st_uid, existing.st_gid) != 0)
      Fail("keeping its owner", errno);
    ::fchmod(temp.Descriptor(), existing.st_mode & 07777);
  }
  if (const int rc = WriteAll(temp.Descriptor(), Text)) Fail("writing", rc);
  if (::fsync(temp.Descriptor()) != 0) Fail("flushing", errno);
  if (const int rc = temp.Close()) Fail("closing", rc);
  if (const int rc = temp.RenameTo(File)) Fail("replacing", rc);
  SyncFolder(folder);
}

void RemoveStaleTemporaryFiles(const fs::path& Path) {
  const std::optional<fs::path> File = LinkTarget(Path);
  if (!File) return;
  const std::string prefix = "." + File->filename().string() + ".";
  std::error_code error;
  const fs::path folder = File->has_parent_path() ? File->parent_path() : fs::path(".");
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // mkstemp's six letters and digits after the prefix
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix) ||
        !std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      continue;
    struct stat status;
    if (::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::getuid())
      ::unlink(entry.path().c_str());
  }
}

TFileLock::TFileLock(const fs::path& File) {
  // Beside the file a link names, made or not, so every taker finds the same lock.
  const std::string path = LinkTarget(File).value_or(File).string() + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot open its lock file", errno);
  while (::flock(fd, LOCK_EX) != 0)
    if (const int error = errno; error != EINTR) {
      ::close(fd);  // no destructor runs for an object that was never made
      Fail("cannot lock it", error);
    }
  handle_ = fd;
}

TFileLock::~TFileLock() {
  ::close(static_cast<int>(handle_));  // which ends the lock
}

fs::path UserConfigFolder() {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return config && *config && fs::path(config).is_absolute() ? fs::path(config) : HomeFolder() / ".config";
}
