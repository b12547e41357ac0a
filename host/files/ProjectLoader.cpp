#include "host/files/ProjectLoader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <pugixml.hpp>
#include <type_traits>

#include "host/files/MSBuildEvaluation.h"
#include "host/files/PascalSource.h"
#include "host/files/SourceEncoding.h"
#include "host/files/TextScan.h"
#include "host/files/Utf8Path.h"
#include "platformhost/WholeFiles.h"

namespace idehost {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void RaiseLoadError(const fs::path& file, int line, const std::string& what) {
  throw EProjectLoadError(Utf8ToString(file.string()), line, Utf8ToString(what));
}

// Only a regular file is read: a device or a pipe named as a project could be read without end.
std::string ReadProjectFile(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) RaiseLoadError(file, 0, "not a file");
  std::string text;
  try {
    if (!ReadWholeFile(file, text)) RaiseLoadError(file, 0, "the file does not exist");
  } catch (const EFileSystemError& error) {
    RaiseLoadError(file, 0, "the file cannot be read: " + StringToUtf8(error.Message()));
  }
  return text;
}

std::optional<fs::path> FindIgnoringCase(const fs::path& folder, const fs::path& name) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (SameText(Utf8ToString(entry.path().filename().string()), Utf8ToString(name.string())))
      return entry.path();
  return std::nullopt;
}

// Projects name files the Windows way: backslashes, and letters in any case.
fs::path ResolveProjectPath(const fs::path& folder, std::string_view windowsPath) {
  std::string path(windowsPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  fs::path result = folder;
  for (const fs::path& part : Utf8Path(path)) {
    if (part.empty() || part == "." || part == "..") {
      result /= part;
      continue;
    }
    std::error_code error;
    fs::path next = result / part;
    if (!fs::exists(next, error))
      if (const auto match = FindIgnoringCase(result, part)) next = *match;
    result = next;
  }
  return result.lexically_normal();
}

Variant TypedValue(std::string_view text) {
  if (SameAscii(text, "true")) return Variant(true);
  if (SameAscii(text, "false")) return Variant(false);
  int64_t number = 0;
  const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) return Variant(number);
  return Variant(Utf8ToString(text));
}

// ---------------------------------------------------------------------------
// The .dproj document

struct TBuildConfiguration {
  std::string Name;
  std::string Key;
  std::string Parent;  // the parent's key; empty for Base
  int Line;
};

// A configuration a project that lists none (the 2007 format, or one written by hand) names
// in a group's condition: '$(Config)'=='Debug', '$(Configuration)|$(Platform)'=='Debug|AnyCPU'.
struct TConditionedConfiguration {
  std::string Name;
  std::string Platform;  // empty when the condition names none
};

// The text between the quotes that start Rest (after blanks), which it then follows.
std::optional<std::string_view> TakeQuoted(std::string_view& rest) {
  rest = TrimLeft(rest, WhiteSpace);
  const size_t close = rest.starts_with('\'') ? rest.find('\'', 1) : std::string_view::npos;
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view quoted = rest.substr(1, close - 1);
  rest.remove_prefix(close + 1);
  return quoted;
}

// The configuration a condition that compares the property with a literal names, or none when
// the condition is of another form.
std::optional<TConditionedConfiguration> ConfigurationComparedIn(std::string_view condition,
                                                                 const std::string& property) {
  std::string_view rest = condition;
  const std::optional<std::string_view> left = TakeQuoted(rest);
  rest = TrimLeft(rest, WhiteSpace);
  if (!left || !rest.starts_with("==")) return std::nullopt;
  rest.remove_prefix(2);
  const std::optional<std::string_view> right = TakeQuoted(rest);
  if (!right || !Trim(rest, WhiteSpace).empty() || right->empty()) return std::nullopt;
  const std::string reference = "$(" + property + ")";
  if (SameAscii(*left, reference)) return TConditionedConfiguration{std::string(*right), {}};
  const size_t bar = right->find('|');
  if (!SameAscii(*left, reference + "|$(Platform)") || bar == std::string_view::npos) return std::nullopt;
  return TConditionedConfiguration{std::string(right->substr(0, bar)), std::string(right->substr(bar + 1))};
}

// A package lists the packages it requires beside its units, by their compiled form.
bool IsRequiredPackage(std::string_view include) {
  return include.size() > 4 && SameAscii(include.substr(include.size() - 4), ".dcp");
}

// The project file as UTF-8 with LF line ends, so that the parser's offsets and the lines
// counted here agree: UTF-16 (by its byte order mark) is converted, and CR LF and a lone CR
// end a line as XML has them do.
std::string ProjectXml(std::string bytes) {
  const bool littleEndian = bytes.starts_with("\xFF\xFE"), bigEndian = bytes.starts_with("\xFE\xFF");
  if (littleEndian || bigEndian) {
    String text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += Utf16UnitAt(bytes, i, littleEndian);
    bytes = StringToUtf8(text);
  }
  std::string xml;
  xml.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      xml += bytes[i];
      continue;
    }
    xml += '\n';
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
  }
  return xml;
}

class TDprojReader {
 public:
  explicit TDprojReader(const fs::path& file)
      : file_(file), bytes_(ProjectXml(ReadProjectFile(file))), lines_(bytes_) {
    const pugi::xml_parse_result parsed = document_.load_buffer(bytes_.data(), bytes_.size());
    if (!parsed)
      RaiseLoadError(file_, lines_.LineOf(parsed.offset),
                     std::string("not well-formed XML: ") + parsed.description());
    root_ = document_.document_element();
    if (std::string_view(root_.name()) != "Project")
      RaiseLoadError(file_, LineOf(root_), "not an MSBuild project: the root element is not <Project>");
  }

  const fs::path& File() const { return file_; }

  // What the build fixes whatever the configuration: the project's name as MSBuild reserves it.
  TPropertySet Globals() const {
    TPropertySet globals;
    globals.SetGlobal("MSBuildProjectName", file_.stem().string());
    return globals;
  }

  // The platforms the IDE's project manager lists as the project's targets, in its order.
  std::vector<std::string> TargetPlatforms() const {
    std::vector<std::string> platforms;
    const pugi::xml_node list = root_.child("ProjectExtensions").child("BorlandProject").child("Platforms");
    for (const pugi::xml_node platform : list.children("Platform"))
      if (SameAscii(Trim(platform.text().get(), WhiteSpace), "true"))
        platforms.emplace_back(Trim(platform.attribute("value").value(), WhiteSpace));
    return platforms;
  }
  int LineOf(pugi::xml_node node) const { return lines_.LineOf(node.offset_debug()); }

  // Evaluates the property groups in document order, each over the properties set so far.
  TPropertySet Evaluate(TPropertySet properties) const {
    for (const pugi::xml_node group : root_.children("PropertyGroup")) {
      if (!Holds(group, properties)) continue;
      for (const pugi::xml_node property : group.children()) {
        if (property.type() != pugi::node_element || !Holds(property, properties)) continue;
        Evaluating(property, "the value of <" + std::string(property.name()) + ">", [&] {
          properties.Set(property.name(),
                         ExpandProperties(Trim(property.text().get(), WhiteSpace), properties, false),
                         LineOf(property));
        });
      }
    }
    return properties;
  }

  std::vector<TBuildConfiguration> BuildConfigurations(const TPropertySet& properties) const {
    std::vector<TBuildConfiguration> configurations;
    ForEachItem("BuildConfiguration", properties, [&](pugi::xml_node item) {
      configurations.push_back(
          {item.attribute("Include").value(), std::string(Trim(item.child("Key").text().get(), WhiteSpace)),
           std::string(Trim(item.child("CfgParent").text().get(), WhiteSpace)), LineOf(item)});
    });
    return configurations;
  }

  // The configurations the property groups' conditions name, each once, in document order.
  std::vector<TConditionedConfiguration> ConditionedConfigurations(const std::string& property) const {
    std::vector<TConditionedConfiguration> configurations;
    for (const pugi::xml_node group : root_.children("PropertyGroup")) {
      const auto named = ConfigurationComparedIn(group.attribute("Condition").value(), property);
      if (named && std::none_of(configurations.begin(), configurations.end(),
                                [&](const auto& known) { return SameCaseless(known.Name, named->Name); }))
        configurations.push_back(*named);
    }
    return configurations;
  }

  std::vector<TProjectUnit> Units(const TPropertySet& properties) const {
    std::vector<TProjectUnit> units;
    TValueBudget budget;
    ForEachItem("DCCReference", properties, [&](pugi::xml_node item) {
      const std::string include = Evaluating(item, "the Include of <DCCReference>", [&] {
        std::string expanded = ExpandProperties(item.attribute("Include").value(), properties, false);
        budget.Take(expanded.size());
        return expanded;
      });
      // An Include names its items apart by semicolons, each without the blanks around it.
      for (size_t start = 0; start <= include.size();) {
        const size_t end = std::min(include.find(';', start), include.size());
        const std::string_view name = Trim(std::string_view(include).substr(start, end - start), WhiteSpace);
        start = end + 1;
        if (name.empty() || IsRequiredPackage(name)) continue;
        units.push_back({Utf8ToString(name), ResolveProjectPath(file_.parent_path(), name),
                         Utf8ToString(Trim(item.child("Form").text().get(), WhiteSpace))});
      }
    });
    return units;
  }

 private:
  // What Evaluate gives, or a load error at Node's line naming What when the project cannot be
  // evaluated there.
  template <class F>
  std::invoke_result_t<F> Evaluating(pugi::xml_node node, const std::string& what, F&& evaluate) const {
    try {
      return evaluate();
    } catch (const EEvaluationError& error) {
      RaiseLoadError(file_, LineOf(node), "cannot evaluate " + what + ": " + StringToUtf8(error.Message()));
    }
  }

  bool Holds(pugi::xml_node node, const TPropertySet& properties) const {
    const pugi::xml_attribute condition = node.attribute("Condition");
    if (!condition) return true;
    // MSBuild takes a relative path from the project's folder.
    const TPathExists exists = [&](const std::string& path) {
      std::error_code error;
      return fs::exists(ResolveProjectPath(file_.parent_path(), path), error);
    };
    return Evaluating(node, "the condition \"" + std::string(condition.value()) + "\"",
                      [&] { return EvaluateCondition(condition.value(), properties, exists); });
  }

  template <class F>
  void ForEachItem(const char* type, const TPropertySet& properties, F&& take) const {
    for (const pugi::xml_node group : root_.children("ItemGroup"))
      if (Holds(group, properties))
        for (const pugi::xml_node item : group.children(type))
          if (Holds(item, properties)) take(item);
  }

  fs::path file_;
  std::string bytes_;
  TLineMap lines_;
  pugi::xml_document document_;
  pugi::xml_node root_;
};

const TBuildConfiguration* FindConfiguration(const std::vector<TBuildConfiguration>& configurations,
                                             std::string_view name, std::string TBuildConfiguration::*field) {
  for (const TBuildConfiguration& configuration : configurations)
    if (SameCaseless(configuration.*field, name)) return &configuration;
  return nullptr;
}

std::string JoinedNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

std::string ConfigurationNames(const std::vector<TBuildConfiguration>& configurations) {
  std::vector<std::string> names;
  for (const TBuildConfiguration& configuration : configurations) names.push_back(configuration.Name);
  return JoinedNames(names);
}

// The build's choices: the configuration, and the switch of every key
// from the chosen configuration up its chain of parents, so Base and each parent apply too.
TPropertySet ConfigurationGlobals(const TDprojReader& reader,
                                  const std::vector<TBuildConfiguration>& configurations,
                                  const std::string& name, const std::string& platform) {
  TPropertySet globals = reader.Globals();
  globals.SetGlobal("Config", name);
  globals.SetGlobal("Platform", platform);
  const TBuildConfiguration* current = FindConfiguration(configurations, name, &TBuildConfiguration::Name);
  if (!current)
    RaiseLoadError(
        reader.File(), 0,
        "no configuration is named \"" + name + "\" (there are " + ConfigurationNames(configurations) + ")");
  for (size_t depth = 0; current; ++depth) {
    if (depth == configurations.size())
      RaiseLoadError(reader.File(), current->Line, "the configurations' parents form a loop");
    globals.SetGlobal(current->Key, "true");
    globals.SetGlobal(current->Key + "_" + platform, "true");
    if (current->Parent.empty()) break;
    const TBuildConfiguration* parent =
        FindConfiguration(configurations, current->Parent, &TBuildConfiguration::Key);
    if (!parent)
      RaiseLoadError(
          reader.File(), current->Line,
          "the parent \"" + current->Parent + "\" of configuration \"" + current->Name + "\" is no key");
    current = parent;
  }
  return globals;
}

// A project that lists no configurations is read as the IDE reads one when it upgrades it: each
// configuration its conditions name is one, on the platform named with it. The chosen one
// must be among them or be the project's default.
TPropertySet ConditionedGlobals(const TDprojReader& reader, const std::string& property,
                                const std::string& defaultName, std::string& name, bool requested,
                                std::string& platform, bool platformRequested) {
  TPropertySet globals = reader.Globals();
  std::vector<TConditionedConfiguration> named = reader.ConditionedConfigurations(property);
  const auto isNamed = [&](const std::string& wanted) {
    return std::find_if(named.begin(), named.end(),
                        [&](const auto& configuration) { return SameCaseless(configuration.Name, wanted); });
  };
  if (!defaultName.empty() && isNamed(defaultName) == named.end()) named.push_back({defaultName, {}});
  const auto known = isNamed(name);
  if (known == named.end() && requested) {
    std::string names;
    for (const TConditionedConfiguration& configuration : named)
      names += (names.empty() ? "" : ", ") + configuration.Name;
    RaiseLoadError(reader.File(), 0,
                   "no configuration is named \"" + name + "\" (" +
                       (names.empty() ? "the project names none" : "there are " + names) + ")");
  }
  if (known != named.end()) {
    name = known->Name;  // as the project spells it
    if (!known->Platform.empty() && !platformRequested) platform = known->Platform;
  }
  globals.SetGlobal(property, name);
  globals.SetGlobal("Platform", platform);
  return globals;
}

// A configuration's key (Cfg_1) and its platform forms (Cfg_1_Win32) only switch groups on.
bool IsConfigurationSwitch(std::string_view name, const std::vector<TBuildConfiguration>& configurations) {
  if (SameAscii(name, "CfgParent")) return true;
  for (const TBuildConfiguration& configuration : configurations) {
    const std::string_view key = configuration.Key;
    if (SameAscii(name, key)) return true;
    if (name.size() > key.size() + 1 && SameAscii(name.substr(0, key.size() + 1), std::string(key) + "_") &&
        std::all_of(name.begin() + static_cast<ptrdiff_t>(key.size()) + 1, name.end(), IsAsciiAlnum))
      return true;
  }
  return false;
}

// The platforms a project targets, the one it was saved with (Win32 when it names none) first;
// a project of the 2007 format targets those its conditions name.
std::vector<std::string> ProjectPlatforms(const TDprojReader& reader, const TPropertySet& defaults,
                                          const std::string& property) {
  std::vector<std::string> platforms = {defaults.Get("Platform").empty() ? "Win32" : defaults.Get("Platform")};
  std::vector<std::string> listed = reader.TargetPlatforms();
  if (listed.empty())
    for (const TConditionedConfiguration& configuration : reader.ConditionedConfigurations(property))
      if (!configuration.Platform.empty()) listed.push_back(configuration.Platform);
  for (const std::string& platform : listed)
    if (std::none_of(platforms.begin(), platforms.end(),
                     [&](const std::string& known) { return SameCaseless(known, platform); }))
      platforms.push_back(platform);
  return platforms;
}

// The platform asked for as the project spells it, or the saved one when none was asked for.
std::string ChosenPlatform(const TDprojReader& reader, const std::vector<std::string>& platforms,
                           const String& requested) {
  if (requested.empty()) return platforms.front();
  const std::string name = StringToUtf8(requested);
  for (const std::string& platform : platforms)
    if (SameCaseless(platform, name)) return platform;
  RaiseLoadError(reader.File(), 0,
                 "no platform is named \"" + name + "\" (there are " + JoinedNames(platforms) + ")");
}

TProjectData LoadDproj(const fs::path& file, const String& requestedConfig, const String& requestedPlatform) {
  const TDprojReader reader(file);
  const TPropertySet defaults = reader.Evaluate(reader.Globals());
  const std::vector<TBuildConfiguration> configurations = reader.BuildConfigurations(defaults);

  // The 2007 format names the configuration as MSBuild does, beside a platform of its own.
  const bool msbuildNames =
      configurations.empty() && !defaults.Find("Config") && defaults.Find("Configuration");
  const std::string property = msbuildNames ? "Configuration" : "Config";

  TProjectData project;
  project.ProjectFile = file;
  project.DefaultConfig = Utf8ToString(defaults.Get(property));
  const std::vector<std::string> platforms = ProjectPlatforms(reader, defaults, property);
  std::string platform = ChosenPlatform(reader, platforms, requestedPlatform);
  std::string config = requestedConfig.empty() ? defaults.Get(property) : StringToUtf8(requestedConfig);
  if (config.empty()) config = "Base";
  TPropertySet globals;
  if (configurations.empty()) {
    globals = ConditionedGlobals(reader, property, defaults.Get(property), config, !requestedConfig.empty(),
                                 platform, !requestedPlatform.empty());
  } else {
    if (const TBuildConfiguration* known =
            FindConfiguration(configurations, config, &TBuildConfiguration::Name))
      config = known->Name;  // as the project spells it
    globals = ConfigurationGlobals(reader, configurations, config, platform);
  }
  project.Config = Utf8ToString(config);
  project.Platform = Utf8ToString(platform);
  for (const std::string& known : platforms) project.Platforms.push_back(Utf8ToString(known));

  const TPropertySet properties = reader.Evaluate(std::move(globals));
  const TProperty* mainSource = properties.Find("MainSource");
  if (!mainSource || Trim(mainSource->Value, WhiteSpace).empty())
    RaiseLoadError(file, mainSource ? mainSource->Line : 0, "the project names no main source");
  project.MainSource = ResolveProjectPath(file.parent_path(), mainSource->Value);
  std::error_code error;  // a name the file system cannot hold is as missing as any
  if (!fs::is_regular_file(project.MainSource, error))
    RaiseLoadError(file, mainSource->Line, "the main source \"" + mainSource->Value + "\" does not exist");

  project.Units = reader.Units(properties);
  for (const TProperty& property : properties.All())
    if (!IsConfigurationSwitch(property.Name, configurations))
      project.Options.push_back({Utf8ToString(property.Name), TypedValue(property.Value)});
  return project;
}

// ---------------------------------------------------------------------------
// Bare .dpr and .dpk sources

TProjectData LoadSource(const fs::path& file, bool isPackage, const String& requestedConfig,
                        const String& requestedPlatform) {
  // Read as the IDE reads a unit, so that its names beyond ASCII name the files they spell.
  const std::string source = SourceTextAsUtf8(ReadProjectFile(file), GetACP());
  // The IDE keeps configurations and platforms in the .dproj, which a bare source lacks.
  if (!requestedConfig.empty())
    RaiseLoadError(file, 0,
                   "no configuration is named \"" + StringToUtf8(requestedConfig) +
                       "\" (a project source without its .dproj has none)");
  if (!requestedPlatform.empty())
    RaiseLoadError(file, 0,
                   "no platform is named \"" + StringToUtf8(requestedPlatform) +
                       "\" (a project source without its .dproj has none)");
  TProjectData project;
  project.ProjectFile = file;
  project.MainSource = file;
  for (const TClauseUnit& unit : ClauseUnits(source, isPackage ? "contains" : "uses"))
    project.Units.push_back({Utf8ToString(unit.Path), ResolveProjectPath(file.parent_path(), unit.Path),
                             Utf8ToString(unit.Form)});
  return project;
}

}  // namespace

TProjectData LoadProject(const fs::path& File, const String& Config, const String& Platform) {
  const fs::path file = fs::absolute(File);
  const std::string extension = LowerAscii(file.extension().string());
  if (extension == ".dproj") return LoadDproj(file, Config, Platform);
  if (extension == ".dpr" || extension == ".dpk") {
    std::error_code error;
    if (const auto dproj = FindIgnoringCase(file.parent_path(), fs::path(file.filename()).replace_extension(".dproj"));
        dproj && fs::is_regular_file(*dproj, error))
      return LoadDproj(*dproj, Config, Platform);
    return LoadSource(file, extension == ".dpk", Config, Platform);
  }
  RaiseLoadError(file, 0, "not a Delphi project (.dproj, .dpr or .dpk)");
}

}  // namespace idehost
