// The project loader over any project file, .dproj, .dpr or .dpk, beside a main source and a
// unit it may name: it loads the project or raises EProjectLoadError.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz/FuzzInput.h"
#include "host/files/ProjectLoader.h"
#include "host/services/Projects.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, holding the files a project may name; it goes when the
// process ends.
class TFuzzFolder {
 public:
  TFuzzFolder() : path_(fs::temp_directory_path() / ("tracepin-fuzz-project-" + std::to_string(getpid()))) {
    fs::create_directories(path_ / "Units");
    std::ofstream(path_ / "Fuzz.dpr") << "program Fuzz;\nuses\n  Unit1 in 'Units\\Unit1.pas';\nbegin\nend.\n";
    std::ofstream(path_ / "Units" / "Unit1.pas") << "unit Unit1;\ninterface\nimplementation\nend.\n";
  }
  ~TFuzzFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& Folder() {
  static const TFuzzFolder folder;
  return folder.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  static const char* const Extensions[] = {"Fuzz.dproj", "Fuzz.dpr", "Fuzz.dpk"};
  const fs::path file = Folder() / Extensions[input.Take<uint8_t>() % 3];
  const String config = Utf16Of(input.Field());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << input.Rest();
  try {
    const idehost::TProjectData project = idehost::LoadProject(file, config);
    FUZZ_CHECK(fs::exists(project.MainSource));
    idehost::IDEProjectOptions(project);
  } catch (const idehost::EProjectLoadError&) {
  }
  // A .dpr input took the main source's place.
  std::ofstream(Folder() / "Fuzz.dpr")
      << "program Fuzz;\nuses\n  Unit1 in 'Units\\Unit1.pas';\nbegin\nend.\n";
  return 0;
}
