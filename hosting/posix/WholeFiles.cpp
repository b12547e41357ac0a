// Whole files through POSIX calls.
#include "hosting/WholeFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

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

TFileResult Failure(const std::string& step, int error) {
  return {TFileStatus::fsFailed, step + ": " + ErrorText(error)};
}

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid())) return user->pw_dir;
  return fs::current_path();
}

}  // namespace

TFileResult ReadWholeFile(const fs::path& File, std::string& Text) {
  const auto failed = [](int error) { return TFileResult{TFileStatus::fsFailed, ErrorText(error)}; };
  // Without O_NONBLOCK opening a pipe would wait for a writer; only a regular file is read
  // then, as a pipe or a device such as /dev/zero could be read without end.
  const int fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return {TFileStatus::fsMissing, {}};
    return failed(errno);
  }
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    return failed(error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    if (S_ISDIR(status.st_mode)) return failed(EISDIR);
    return {TFileStatus::fsFailed, "not a regular file"};
  }
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const int error = errno;
      ::close(fd);
      return failed(error);
    }
    if (count == 0) break;
    text.append(buffer, static_cast<size_t>(count));
  }
  ::close(fd);
  Text = std::move(text);
  return {};
}

TFileResult ReplaceWholeFile(const fs::path& Path, std::string_view Text) {
  // Through a symbolic link the file it names is replaced, and the link stays.
  std::error_code error;
  fs::path File = Path;
  if (fs::is_symlink(fs::symlink_status(Path, error))) {
    File = fs::weakly_canonical(Path, error);
    if (error) return {TFileStatus::fsFailed, "following the link: " + error.message()};
  }
  const fs::path folder = File.has_parent_path() ? File.parent_path() : fs::path(".");
  TTempFile temp((folder / ("." + File.filename().string() + ".XXXXXX")).string());
  if (!temp.Created()) return Failure("cannot create a temporary file", errno);
  // A replaced file keeps its permissions; a new one is private to the user (mkstemp's 0600).
  struct stat existing;
  if (::stat(File.c_str(), &existing) == 0) ::fchmod(temp.Descriptor(), existing.st_mode & 07777);
  if (const int rc = WriteAll(temp.Descriptor(), Text)) return Failure("writing", rc);
  if (::fsync(temp.Descriptor()) != 0) return Failure("flushing", errno);
  if (const int rc = temp.Close()) return Failure("closing", rc);
  if (const int rc = temp.RenameTo(File)) return Failure("replacing", rc);
  SyncFolder(folder);
  return {};
}

TFileLock::TFileLock(const fs::path& File) {
  std::error_code error;
  const fs::path target = fs::weakly_canonical(File, error);
  const std::string path = (error ? File : target).string() + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  handle_ = fd;
  if (fd < 0) {
    result_ = ::Failure("cannot open its lock file", errno);
    return;
  }
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) {
      result_ = ::Failure("cannot lock it", errno);
      return;
    }
}

TFileLock::~TFileLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));  // which ends the lock
}

fs::path UserConfigFolder() {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return config && *config && fs::path(config).is_absolute() ? fs::path(config) : HomeFolder() / ".config";
}
