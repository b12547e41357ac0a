// Whole files through the Windows file calls.
#include "platformhost/WholeFiles.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "platform/winapi/Windows.h"
#include "platformhost/FileChecks.h"
#include "platformhost/windows/SystemError.h"

namespace {

namespace fs = std::filesystem;

// Closes a file handle when it goes.
class TFileHandle {
 public:
  explicit TFileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~TFileHandle() { Close(); }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  bool Close() { return !IsOpen() || CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)); }

 private:
  HANDLE handle_;
};

bool IsFolder(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A temporary file beside the target; removed again unless it was moved into place.
class TTempFile {
 public:
  explicit TTempFile(const fs::path& target) {
    static std::atomic<unsigned> made{0};
    for (int attempt = 0; attempt < 100 && !file_.IsOpen(); ++attempt) {
      path_ =
          target.parent_path() / (L"." + target.filename().wstring() + L"." +
                                  std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++made));
      file_.Reset(
          CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file_.IsOpen() && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    error_ = file_.IsOpen() ? 0 : GetLastError();
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile() {
    file_.Close();
    if (error_ == 0 && !moved_) DeleteFileW(path_.c_str());
  }

  DWORD CreateError() const { return error_; }
  HANDLE Handle() const { return file_.Get(); }
  DWORD Close() { return file_.Close() ? 0 : GetLastError(); }
  // One rename, so a reader sees the old file or the new one; the file gets its folder's
  // security, as Windows gives a new file.
  DWORD MoveTo(const fs::path& target) {
    for (int attempt = 1;; ++attempt) {
      if (MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        moved_ = true;
        return 0;
      }
      const DWORD error = GetLastError();
      // While another program has the file open Windows refuses to replace it; that passes.
      const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
      if (!busy || IsFolder(target) || attempt == ReplaceAttempts) return error;
      Sleep(attempt < 10 ? 1 : 10);
    }
  }

  static constexpr int ReplaceAttempts = 100;  // about a second in all

 private:
  fs::path path_;
  TFileHandle file_;
  DWORD error_ = 0;
  bool moved_ = false;
};

DWORD WriteAll(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file, data.data(), chunk, &written, nullptr)) return GetLastError();
    data.remove_prefix(written);
  }
  return 0;
}

[[noreturn]] void Fail(const std::string& reason) {
  throw EFileSystemError(Utf8ToString(reason));
}

[[noreturn]] void Fail(const std::string& step, DWORD error) {
  Fail(step + ": " + SystemErrorText(error));
}

std::optional<fs::path> EnvironmentPath(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  if (value.empty()) return std::nullopt;
  return fs::path(value);
}


// The path of the file a handle has open, every link and short name resolved, without the
// "\\?\" prefix; nothing when the system cannot tell.
std::optional<fs::path> HandlePath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  if (path.starts_with(L"\\\\?\\UNC\\")) return fs::path(L"\\\\" + path.substr(8));
  if (path.starts_with(L"\\\\?\\")) return fs::path(path.substr(4));
  return fs::path(path);
}

// The system drops "missing\.." from a name unseen; a path checked for where it leads must
// exist part by part.
bool EveryPartExists(const fs::path& File) {
  fs::path prefix;
  for (const fs::path& part : fs::absolute(File)) {
    if (part == ".." && !IsFolder(prefix)) return false;
    prefix /= part;
  }
  return true;
}

// The final path of what Path names; folders open only with FILE_FLAG_BACKUP_SEMANTICS.
std::optional<fs::path> FinalPath(const fs::path& Path, DWORD Flags) {
  const TFileHandle handle(CreateFileW(Path.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, Flags, nullptr));
  if (!handle.IsOpen()) return std::nullopt;
  return HandlePath(handle.Get());
}

}  // namespace

bool ReadWholeFile(const fs::path& File, std::string& Text, const TReadLimits& Limits) {
  if (!Limits.Below.empty() && !EveryPartExists(File)) return false;
  TFileHandle file(CreateFileW(File.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    Fail(SystemErrorText(error));
  }
  // Only a file on disk is read: a pipe or a device such as NUL or CON is not a file's text.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) Fail("not a regular file");
  // Where the opened file really lies, every link followed: the name it was opened by may
  // have changed its meaning since it was checked, the handle cannot.
  if (!Limits.Below.empty()) {
    std::vector<fs::path> folders;
    for (const fs::path& folder : Limits.Below)
      if (std::optional<fs::path> real = FinalPath(folder, FILE_FLAG_BACKUP_SEMANTICS)) folders.push_back(*real);
    const std::optional<fs::path> real = HandlePath(file.Get());
    if (!real || !LiesBelow(*real, folders)) Fail(OutsideReason);
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) Fail(SystemErrorText(GetLastError()));
  const uint64_t bytes = static_cast<uint64_t>(size.QuadPart);
  if (bytes > Limits.MaxBytes) Fail(OverLimitReason(bytes, Limits.MaxBytes));
  std::string text;
  text.reserve(static_cast<size_t>(std::min<uint64_t>(bytes, text.max_size())));
  char buffer[65536];
  while (true) {
    DWORD count = 0;
    if (!ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr)) Fail(SystemErrorText(GetLastError()));
    if (count == 0) break;
    // A file that grows while it is read is held to the limit too.
    if (text.size() + count > Limits.MaxBytes) Fail(OverLimitReason(text.size() + count, Limits.MaxBytes));
    text.append(buffer, count);
  }
  Text = std::move(text);
  return true;
}

void ReplaceWholeFile(const fs::path& File, std::string_view Text) {
  // Windows refuses to replace a read-only file; so does this, rather than drop the attribute.
  const DWORD attributes = GetFileAttributesW(File.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    Fail("replacing: the file is read-only, so it is kept as it is");
  TTempFile temp(File.has_parent_path() ? File : fs::path(".") / File);
  if (const DWORD error = temp.CreateError()) Fail("cannot create a temporary file", error);
  if (const DWORD error = WriteAll(temp.Handle(), Text)) Fail("writing", error);
  if (!FlushFileBuffers(temp.Handle())) Fail("flushing", GetLastError());
  if (const DWORD error = temp.Close()) Fail("closing", error);
  if (const DWORD error = temp.MoveTo(File)) Fail("replacing", error);
}

void RemoveStaleTemporaryFiles(const fs::path& File) {
  // TTempFile's names: the prefix, then the process and a count in digits.
  const std::wstring prefix = L"." + File.filename().wstring() + L".";
  const auto digits = [](std::wstring_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
  };
  std::error_code error;
  const fs::path folder = File.has_parent_path() ? File.parent_path() : fs::path(".");
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::wstring name = entry.path().filename().wstring();
    if (!name.starts_with(prefix)) continue;
    const std::wstring_view rest = std::wstring_view(name).substr(prefix.size());
    const size_t dot = rest.find(L'.');
    if (dot == std::wstring_view::npos || !digits(rest.substr(0, dot)) || !digits(rest.substr(dot + 1))) continue;
    const DWORD attributes = GetFileAttributesW(entry.path().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      DeleteFileW(entry.path().c_str());
  }
}

TFileLock::TFileLock(const fs::path& File) {
  std::error_code error;
  const fs::path target = fs::weakly_canonical(File, error);
  const fs::path path = (error ? File : target).wstring() + L".lock";
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("cannot open its lock file", GetLastError());
  OVERLAPPED start{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &start)) {
    const DWORD error = GetLastError();
    CloseHandle(file);  // no destructor runs for an object that was never made
    Fail("cannot lock it", error);
  }
  handle_ = reinterpret_cast<intptr_t>(file);
}

TFileLock::~TFileLock() {
  CloseHandle(reinterpret_cast<HANDLE>(handle_));  // which ends the lock
}

fs::path UserConfigFolder() {
  if (const std::optional<fs::path> appData = EnvironmentPath(L"APPDATA")) return *appData;
  if (const std::optional<fs::path> profile = EnvironmentPath(L"USERPROFILE"))
    return *profile / "AppData" / "Roaming";
  return fs::current_path();
}
