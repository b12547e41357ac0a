// Delphi projects read from disk into plain data: an MSBuild .dproj, or a bare .dpr/.dpk.
#pragma once

#include <filesystem>
#include <vector>

#include "host/files/Reporting.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Variants.h"

namespace idehost {

// A project that cannot be opened: malformed, or missing or unreadable, which the IDE tells
// the same way ("FILE:LINE: what").
DECLARE_EXCEPTION(EProjectLoadError, EMalformedInput)

struct TProjectUnit {
  String Include;              // as the project names it, e.g. "Forms\Main.pas"
  std::filesystem::path File;  // resolved against the project's folder
  String Form;                 // empty for a unit without a form
};

struct TProjectOption {
  String Name;
  Variant Value;  // Boolean for true/false, an integer, else the text
};

struct TProjectData {
  std::filesystem::path ProjectFile;
  std::filesystem::path MainSource;  // an existing file
  std::vector<TProjectUnit> Units;
  String DefaultConfig;                 // empty when the project names none
  String Config;                        // the configuration the options are of
  String Platform;                      // the platform they are of; empty for a bare source
  std::vector<String> Platforms;        // the project's, the one it was saved with first
  std::vector<TProjectOption> Options;  // in document order; a later group's value replaces an earlier
};

// Reads a .dproj, .dpr or .dpk; a .dpr or .dpk with a .dproj of its name beside it is read as
// that .dproj, as the IDE opens it. Config and Platform name the configuration and platform
// whose options are wanted (letter case ignored); empty takes those the project was saved
// with. Raises EProjectLoadError with the file's name, and the line where one is known, when
// the project cannot be read.
TProjectData LoadProject(const std::filesystem::path& File, const String& Config = String(),
                         const String& Platform = String());

}  // namespace idehost
