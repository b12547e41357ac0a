#include "host/face/IDEFace.h"

#include "host/files/Utf8Path.h"
#include "host/script/Quoting.h"

namespace idehost {

std::string BelowWorkingFolder(std::string Text) {
  const std::string folder = (std::filesystem::current_path() / "").string();  // with its separator
  for (size_t at = Text.find(folder); at != std::string::npos; at = Text.find(folder, at + 1))
    if (at == 0 || Text[at - 1] == '"') Text.erase(at, folder.size());
  return Text;
}

std::string TIDEFace::DisplayName(const String& FileName) const {
  const std::filesystem::path file = Utf8Path(StringToUtf8(FileName));
  const std::filesystem::path folder = std::filesystem::current_path();
  if (file.is_absolute() && IsBelowFolder(file, folder)) return file.lexically_relative(folder).string();
  return file.string();
}

void TIDEFace::ReportError(const Exception& Error, const std::function<std::string(std::string)>& Shown) {
  const std::string message = StringToUtf8(Error.Message());
  Out() << "error " << StringToUtf8(Error.ClassName()) << ": " << EscapeControls(Shown ? Shown(message) : message)
        << '\n';
}

}  // namespace idehost
