/*
 * Reads a Delphi project into a TProjectData, choosing the way by the file's extension. A .dproj
 * is evaluated twice: the first pass finds the default configuration and the list of
 * configurations, the second runs with the chosen configuration's switches fixed as globals and
 * yields main source, units and options. Both passes go through the property groups in order, with
 * TConditionParser deciding which count and Expand filling in values. A bare .dpr or .dpk is only
 * scanned for the units its clause names with a path. IDEProjectOptions turns the loaded options
 * into the form the IDE lists.
 */
#include "host/ProjectLoader.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

namespace idehost {
namespace {

namespace fs = std::filesystem;

String Text(std::string_view utf8) {
  return Utf8ToString(utf8);
}

// Changes only A to Z, so the result does not depend on the locale and the bytes of UTF-8 letters
// stay as they are.
std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

// MSBuild compares names and values without regard to letter case.
bool SameAscii(std::string_view a, std::string_view b) {
  return Lower(a) == Lower(b);
}

// The result is a view into the caller's text and must not outlive it. Text of blanks alone gives
// an empty view; past that test the search for the last character must succeed.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

[[noreturn]] void RaiseLoadError(const fs::path& file, int line, const std::string& what) {
  String where = Text(file.string());
  if (line > 0) where += u":" + Text(std::to_string(line));
  throw EProjectLoadError(where + u": " + Text(what));
}

std::string ReadBytes(const fs::path& file) {
  std::error_code error;
  // With an error code the test does not throw: a path that cannot be examined counts as absent
  // and ends in a load error.
  if (!fs::exists(file, error)) RaiseLoadError(file, 0, "the file does not exist");
  if (!fs::is_regular_file(file, error)) RaiseLoadError(file, 0, "not a file");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  // Tests the input stream only. Copying an empty file sets the fail bit of bytes, not of in, so
  // an empty file is read as empty text.
  if (!in || in.bad()) RaiseLoadError(file, 0, "the file cannot be read");
  return bytes.str();
}

// Byte offsets turned into 1-based line numbers for messages.
class TLineMap {
 public:
  explicit TLineMap(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') starts_.push_back(i + 1);
  }
  int LineOf(ptrdiff_t offset) const {
    // A negative offset means the XML parser knows no position; 0 then keeps the line out of the
    // message.
    if (offset < 0) return 0;
    return static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), static_cast<size_t>(offset)) -
                            starts_.begin());
  }

 private:
  std::vector<size_t> starts_{0};
};

std::optional<fs::path> FindIgnoringCase(const fs::path& folder, const fs::path& name) {
  std::error_code error;
  // A folder that cannot be read gives an empty loop and so no match. Where names differ only in
  // case, the directory's order decides.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (SameText(Text(entry.path().filename().string()), Text(name.string()))) return entry.path();
  return std::nullopt;
}

// Projects name files the Windows way: backslashes, and letters in any case.
fs::path ResolveProjectPath(const fs::path& folder, std::string_view windowsPath) {
  std::string path(windowsPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  fs::path result = folder;
  // Goes part by part, so each name is looked up in a folder whose own spelling is already right:
  // "Src\main.pas" finds src/Main.pas.
  for (const fs::path& part : fs::path(path)) {
    if (part.empty() || part == "." || part == "..") {
      result /= part;
      continue;
    }
    std::error_code error;
    fs::path next = result / part;
    // An exact name wins over one in other letter case. When neither exists the part stays as
    // written, so a missing file still has a path for messages.
    if (!fs::exists(next, error))
      if (const auto match = FindIgnoringCase(result, part)) next = *match;
    result = next;
  }
  return result.lexically_normal();
}

// Tries Boolean, then whole number, then text: "TRUE" becomes true and "+5" becomes 5, while "1.5"
// stays text because the number must use up every character. A number too large for 64 bits stays
// text as well.
Variant TypedValue(std::string_view text) {
  if (SameAscii(text, "true")) return Variant(true);
  if (SameAscii(text, "false")) return Variant(false);
  int64_t number = 0;
  // std::from_chars takes a minus sign but no plus sign, so the plus is removed first.
  const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) return Variant(number);
  return Variant(Text(text));
}

// ---------------------------------------------------------------------------
// Properties and their evaluation

struct TProperty {
  std::string Name;
  std::string Value;
  int Line;  // where the value was last set; 0 for a global property
};

// Properties in the order they were first set, found by name in any letter case through lower-case
// keys. index_ holds positions in properties_, which stay right because nothing is ever removed.
class TPropertySet {
 public:
  // A global property is the build's choice: the project's own assignments cannot change it.
  void SetGlobal(const std::string& name, std::string value) { globals_[Lower(name)] = std::move(value); }

  void Set(const std::string& name, std::string value, int line) {
    const std::string key = Lower(name);
    // The assignment is still recorded, with the global's value, so the property appears in All as
    // the build sees it.
    if (const auto global = globals_.find(key); global != globals_.end()) value = global->second;
    if (const auto known = index_.find(key); known != index_.end()) {
      // Setting a property again keeps its place and its first spelling.
      properties_[known->second].Value = std::move(value);
      properties_[known->second].Line = line;
      return;
    }
    index_[key] = properties_.size();
    properties_.push_back({name, std::move(value), line});
  }

  // Sees only what the project itself assigned: a global it never sets gives null here though Get
  // returns its value. The pointer may go bad when Set adds another property.
  const TProperty* Find(std::string_view name) const {
    const auto known = index_.find(Lower(name));
    return known == index_.end() ? nullptr : &properties_[known->second];
  }

  std::string Get(std::string_view name) const {
    // Globals come first, so they hold even before the project assigns them. An unknown name gives
    // an empty string.
    if (const auto global = globals_.find(Lower(name)); global != globals_.end()) return global->second;
    const TProperty* property = Find(name);
    return property ? property->Value : std::string();
  }

  // In the order the project first set them.
  const std::vector<TProperty>& All() const { return properties_; }

 private:
  std::vector<TProperty> properties_;
  std::map<std::string, size_t> index_;
  std::map<std::string, std::string> globals_;
};

// What makes a condition or a value unreadable.
struct TEvaluationError {
  std::string What;
};

// Far beyond what a project holds, and small enough that a file meant to exhaust the host
// (values that double at each line, conditions nested without end) is an error instead.
constexpr size_t MaxValueLength = 1 << 20;
constexpr int MaxConditionDepth = 64;

bool IsPropertyNameChar(char c) {
  return IsAsciiAlnum(c) || c == '_' || c == '-';
}

// $(Name) becomes the property's value, an unknown name nothing, as MSBuild expands it. In a
// value the forms this loader does not know ($([...]), @(...)) stay as written; in a
// condition they are an error.
std::string Expand(std::string_view text, const TPropertySet& properties, bool inCondition) {
  std::string result;
  for (size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("$(")) {
      size_t end = 2;
      while (end < rest.size() && IsPropertyNameChar(rest[end])) ++end;
      if (end > 2 && end < rest.size() && rest[end] == ')') {
        // The inserted value is not scanned again; it was expanded when it was set. With Platform
        // as Win32, "bin\$(Platform)" becomes "bin\Win32".
        result += properties.Get(rest.substr(2, end - 2));
        // Tested after each insertion, so growth stops at the first value that goes past the
        // limit.
        if (result.size() > MaxValueLength)
          throw TEvaluationError{"it grows beyond " + std::to_string(MaxValueLength) + " characters"};
        i += end + 1;
        continue;
      }
    }
    // Reached by forms the branch above did not take, such as "$()" or a name with a dot. Outside
    // a condition they are copied character by character.
    if (inCondition && (rest.starts_with("$(") || rest.starts_with("@(") || rest.starts_with("%(")))
      throw TEvaluationError{"only $(Name) is understood, not \"" + std::string(rest) + "\""};
    result += text[i++];
  }
  return result;
}

// Conditions of the forms project files use: 'a'=='b', 'a'!='b', and, or, parentheses.
class TConditionParser {
 public:
  TConditionParser(std::string_view text, const TPropertySet& properties)
      : text_(text), properties_(properties) {
    // One token is always read ahead. The first is read here, so the constructor can throw already
    // and has to stand inside the caller's try.
    Advance();
  }

  bool Evaluate() {
    const bool value = ParseOr();
    // A complete condition with something after it, such as 'a'=='a' 'b', is an error rather than
    // half read.
    if (token_.Kind != TKind::End)
      Fail("unexpected text at \"" + std::string(text_.substr(tokenStart_)) + "\"");
    return value;
  }

 private:
  enum class TKind { End, Open, Close, Equal, NotEqual, And, Or, Operand };
  struct TToken {
    TKind Kind = TKind::End;
    std::string Text;
  };

  [[noreturn]] static void Fail(std::string what) { throw TEvaluationError{std::move(what)}; }

  void Advance() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    // Kept so that a message can quote the text from the offending token on.
    tokenStart_ = pos_;
    const std::string_view rest = text_.substr(pos_);
    if (rest.empty()) {
      token_ = {TKind::End, {}};
    } else if (rest[0] == '(' || rest[0] == ')') {
      token_ = {rest[0] == '(' ? TKind::Open : TKind::Close, {}};
      ++pos_;
    } else if (rest.starts_with("==") || rest.starts_with("!=")) {
      token_ = {rest[0] == '=' ? TKind::Equal : TKind::NotEqual, {}};
      pos_ += 2;
    } else if (rest[0] == '\'') {
      const size_t close = rest.find('\'', 1);
      if (close == std::string_view::npos) Fail("a quoted value lacks its closing quote");
      // Expanded only after the quotes are found, so a quote or an "and" inside a property's value
      // cannot change how the condition is read.
      token_ = {TKind::Operand, Expand(rest.substr(1, close - 1), properties_, true)};
      pos_ += close + 1;
    } else if (rest.starts_with("$(")) {
      const size_t close = rest.find(')');
      if (close == std::string_view::npos) Fail("\"$(\" lacks its closing parenthesis");
      // A reference without quotes becomes one operand, whatever blanks or operators its value
      // holds.
      token_ = {TKind::Operand, Expand(rest.substr(0, close + 1), properties_, true)};
      pos_ += close + 1;
    } else if (IsAsciiAlnum(rest[0]) || rest[0] == '_') {
      size_t end = 0;
      while (end < rest.size() && (IsAsciiAlnum(rest[end]) || rest[end] == '_' || rest[end] == '.')) ++end;
      const std::string_view word = rest.substr(0, end);
      // The words and and or count in any letter case; other words, such as true or 1.0, are
      // operands.
      const TKind kind = SameAscii(word, "and")  ? TKind::And
                         : SameAscii(word, "or") ? TKind::Or
                                                 : TKind::Operand;
      token_ = {kind, std::string(word)};
      pos_ += end;
    } else {
      Fail("unexpected text at \"" + std::string(rest) + "\"");
    }
  }

  // The lowest level: a or b and c is read as a or (b and c), since ParseAnd gathers its operands
  // first.
  bool ParseOr() {
    bool value = ParseAnd();
    while (token_.Kind == TKind::Or) {
      Advance();
      // The right side is parsed before the values are combined. A short cut in the || would leave
      // its tokens unread, and an error there counts even when the left side is true.
      const bool right = ParseAnd();
      value = value || right;
    }
    return value;
  }

  bool ParseAnd() {
    bool value = ParsePrimary();
    while (token_.Kind == TKind::And) {
      Advance();
      const bool right = ParsePrimary();
      value = value && right;
    }
    return value;
  }

  bool ParsePrimary() {
    if (token_.Kind == TKind::Open) {
      // Counts parentheses open at the same time, since each costs several nested calls; the 65th
      // is refused. Groups side by side do not add up, as closing one lowers the count.
      if (++depth_ > MaxConditionDepth) Fail("parentheses are nested too deeply");
      Advance();
      const bool value = ParseOr();
      if (token_.Kind != TKind::Close) Fail("a parenthesis is not closed");
      Advance();
      --depth_;
      return value;
    }
    if (token_.Kind != TKind::Operand)
      Fail("expected a comparison at \"" + std::string(text_.substr(tokenStart_)) + "\"");
    // Copied, because the next Advance overwrites token_.
    const std::string left = token_.Text;
    Advance();
    if (token_.Kind == TKind::Equal || token_.Kind == TKind::NotEqual) {
      const bool equal = token_.Kind == TKind::Equal;
      Advance();
      if (token_.Kind != TKind::Operand) Fail("expected a value after == or !=");
      // Compares text, not numbers: 'Debug' equals 'DEBUG', but '1' does not equal '1.0'.
      const bool same = SameAscii(left, token_.Text);
      Advance();
      // For != equal is false, so values that differ make both sides false and the result true.
      return same == equal;
    }
    // An operand alone counts only as true or false; an empty value or another word is an error.
    if (SameAscii(left, "true")) return true;
    if (SameAscii(left, "false")) return false;
    Fail("\"" + left + "\" is neither a comparison nor a Boolean");
  }

  // The text is a view and the properties a reference, so both must outlive the parser.
  std::string_view text_;
  const TPropertySet& properties_;
  size_t pos_ = 0;
  size_t tokenStart_ = 0;
  int depth_ = 0;
  TToken token_;
};

// ---------------------------------------------------------------------------
// The .dproj document

struct TBuildConfiguration {
  std::string Name;
  std::string Key;
  std::string Parent;  // the parent's key; empty for Base
  int Line;
};

// Parses the file once in the constructor and does not change it afterwards, so the const methods
// can evaluate it again under other globals. Line numbers for errors come from the same bytes the
// XML was read from.
class TDprojReader {
 public:
  // The members are initialized in the order they are declared: bytes_ has to stand before lines_,
  // which is built from it.
  explicit TDprojReader(const fs::path& file) : file_(file), bytes_(ReadBytes(file)), lines_(bytes_) {
    const pugi::xml_parse_result parsed = document_.load_buffer(bytes_.data(), bytes_.size());
    if (!parsed)
      RaiseLoadError(file_, lines_.LineOf(parsed.offset),
                     std::string("not well-formed XML: ") + parsed.description());
    root_ = document_.document_element();
    if (std::string_view(root_.name()) != "Project")
      RaiseLoadError(file_, LineOf(root_), "not an MSBuild project: the root element is not <Project>");
  }

  const fs::path& File() const { return file_; }

  // What the build fixes whatever the configuration: the IDE's one platform, and the
  // project's name as MSBuild reserves it.
  TPropertySet Globals() const {
    TPropertySet globals;
    globals.SetGlobal("Platform", "Win32");
    // For App.dproj this is "App".
    globals.SetGlobal("MSBuildProjectName", file_.stem().string());
    return globals;
  }
  int LineOf(pugi::xml_node node) const { return lines_.LineOf(node.offset_debug()); }

  // Evaluates the property groups in document order, each over the properties set so far.
  TPropertySet Evaluate(TPropertySet properties) const {
    // properties is a copy that grows as the groups are read, so a condition sees only what came
    // before it in the file, besides the globals.
    for (const pugi::xml_node group : root_.children("PropertyGroup")) {
      if (!Holds(group, properties)) continue;
      for (const pugi::xml_node property : group.children()) {
        // Skips comments between the elements. A Config element with the condition '$(Config)'==''
        // assigns only while Config is empty, so a configuration fixed as a global wins over that
        // default.
        if (property.type() != pugi::node_element || !Holds(property, properties)) continue;
        // The value is expanded before it is set, so a property can extend itself: with DCC_Define
        // as TRACE, "DEBUG;$(DCC_Define)" gives "DEBUG;TRACE".
        properties.Set(property.name(), ExpandValue(property, properties), LineOf(property));
      }
    }
    return properties;
  }

  std::vector<TBuildConfiguration> BuildConfigurations(const TPropertySet& properties) const {
    std::vector<TBuildConfiguration> configurations;
    ForEachItem("BuildConfiguration", properties, [&](pugi::xml_node item) {
      configurations.push_back({item.attribute("Include").value(),
                                std::string(Trim(item.child("Key").text().get())),
                                std::string(Trim(item.child("CfgParent").text().get())), LineOf(item)});
    });
    return configurations;
  }

  std::vector<TProjectUnit> Units(const TPropertySet& properties) const {
    std::vector<TProjectUnit> units;
    ForEachItem("DCCReference", properties, [&](pugi::xml_node item) {
      // The expanded name is kept beside the resolved path, so messages can show the unit as the
      // project names it.
      const std::string include = Expand(item.attribute("Include").value(), properties, false);
      units.push_back({Text(include), ResolveProjectPath(file_.parent_path(), include),
                       Text(Trim(item.child("Form").text().get()))});
    });
    return units;
  }

 private:
  std::string ExpandValue(pugi::xml_node property, const TPropertySet& properties) const {
    try {
      return Expand(Trim(property.text().get()), properties, false);
    } catch (const TEvaluationError& error) {
      // Adds the file and line that Expand does not know. RaiseLoadError does not return, so no
      // value is needed after the catch.
      RaiseLoadError(file_, LineOf(property),
                     "cannot evaluate the value of <" + std::string(property.name()) + ">: " + error.What);
    }
  }

  bool Holds(pugi::xml_node node, const TPropertySet& properties) const {
    const pugi::xml_attribute condition = node.attribute("Condition");
    // A node without a condition always counts.
    if (!condition) return true;
    try {
      return TConditionParser(condition.value(), properties).Evaluate();
    } catch (const TEvaluationError& error) {
      RaiseLoadError(
          file_, LineOf(node),
          "cannot evaluate the condition \"" + std::string(condition.value()) + "\": " + error.What);
    }
  }

  template <class F>
  void ForEachItem(const char* type, const TPropertySet& properties, F&& take) const {
    // Takes items in document order, each only if its group's condition and its own both hold.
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

// The field is a pointer to member, so one search serves names and keys alike. The first match in
// any letter case wins; the pointer is into the caller's vector.
const TBuildConfiguration* FindConfiguration(const std::vector<TBuildConfiguration>& configurations,
                                             std::string_view name, std::string TBuildConfiguration::*field) {
  for (const TBuildConfiguration& configuration : configurations)
    if (SameAscii(configuration.*field, name)) return &configuration;
  return nullptr;
}

std::string ConfigurationNames(const std::vector<TBuildConfiguration>& configurations) {
  std::string names;
  for (const TBuildConfiguration& configuration : configurations)
    names += (names.empty() ? "" : ", ") + configuration.Name;
  return names;
}

// The build's choices: the configuration, and the switch of every key
// from the chosen configuration up its chain of parents, so Base and each parent apply too.
TPropertySet ConfigurationGlobals(const TDprojReader& reader,
                                  const std::vector<TBuildConfiguration>& configurations,
                                  const std::string& name) {
  TPropertySet globals = reader.Globals();
  globals.SetGlobal("Config", name);
  if (configurations.empty()) return globals;  // the project's own conditions decide
  const TBuildConfiguration* current = FindConfiguration(configurations, name, &TBuildConfiguration::Name);
  if (!current)
    RaiseLoadError(
        reader.File(), 0,
        "no configuration is named \"" + name + "\" (there are " + ConfigurationNames(configurations) + ")");
  for (size_t depth = 0; current; ++depth) {
    // A chain without a loop visits each configuration at most once. With three of them, a fourth
    // visit must be a repeat.
    if (depth == configurations.size())
      RaiseLoadError(reader.File(), current->Line, "the configurations' parents form a loop");
    // For Debug with key Cfg_1 and parent Base this sets Cfg_1 and Cfg_1_Win32, then Base and
    // Base_Win32 in the next round.
    globals.SetGlobal(current->Key, "true");
    globals.SetGlobal(current->Key + "_Win32", "true");
    if (current->Parent.empty()) break;
    const TBuildConfiguration* parent =
        FindConfiguration(configurations, current->Parent, &TBuildConfiguration::Key);
    // An unknown parent is an error, since the settings it stands for would otherwise be left out
    // in silence.
    if (!parent)
      RaiseLoadError(
          reader.File(), current->Line,
          "the parent \"" + current->Parent + "\" of configuration \"" + current->Name + "\" is no key");
    current = parent;
  }
  return globals;
}

// A configuration's key (Cfg_1) and its platform forms (Cfg_1_Win32) only switch groups on.
bool IsConfigurationSwitch(std::string_view name, const std::vector<TBuildConfiguration>& configurations) {
  if (SameAscii(name, "CfgParent")) return true;
  for (const TBuildConfiguration& configuration : configurations) {
    const std::string_view key = configuration.Key;
    if (SameAscii(name, key)) return true;
    // With the key Cfg_1, Cfg_1_Win32 matches, but Cfg_10 lacks the underscore and Cfg_1_ has
    // nothing after it. A rest with another underscore, as in Base_My_Option, is an ordinary
    // option.
    if (name.size() > key.size() + 1 && SameAscii(name.substr(0, key.size() + 1), std::string(key) + "_") &&
        std::all_of(name.begin() + static_cast<ptrdiff_t>(key.size()) + 1, name.end(), IsAsciiAlnum))
      return true;
  }
  return false;
}

TProjectData LoadDproj(const fs::path& file, const String& requestedConfig) {
  const TDprojReader reader(file);
  // First pass: Config is no global yet, so the project's own assignments give its default.
  const TPropertySet defaults = reader.Evaluate(reader.Globals());
  const std::vector<TBuildConfiguration> configurations = reader.BuildConfigurations(defaults);

  TProjectData project;
  project.ProjectFile = file;
  project.DefaultConfig = Text(defaults.Get("Config"));
  // The caller's choice comes first, then the project's default, then "Base".
  std::string config = requestedConfig.empty() ? defaults.Get("Config") : StringToUtf8(requestedConfig);
  if (config.empty()) config = "Base";
  // An unknown name is kept here: ConfigurationGlobals refuses it if the project lists
  // configurations and accepts it if it lists none.
  if (const TBuildConfiguration* known =
          FindConfiguration(configurations, config, &TBuildConfiguration::Name))
    config = known->Name;  // as the project spells it
  project.Config = Text(config);

  // Second pass, from fresh globals: nothing that the first pass set carries over, so groups for
  // another configuration leave no trace.
  const TPropertySet properties = reader.Evaluate(ConfigurationGlobals(reader, configurations, config));
  const TProperty* mainSource = properties.Find("MainSource");
  // The line is that of an empty MainSource, or 0 when the project never sets one.
  if (!mainSource || Trim(mainSource->Value).empty())
    RaiseLoadError(file, mainSource ? mainSource->Line : 0, "the project names no main source");
  project.MainSource = ResolveProjectPath(file.parent_path(), mainSource->Value);
  std::error_code error;  // a name the file system cannot hold is as missing as any
  if (!fs::is_regular_file(project.MainSource, error))
    RaiseLoadError(file, mainSource->Line, "the main source \"" + mainSource->Value + "\" does not exist");

  project.Units = reader.Units(properties);
  // Options keep the order in which the project first set them, with their values after the last
  // assignment.
  for (const TProperty& property : properties.All())
    if (!IsConfigurationSwitch(property.Name, configurations))
      project.Options.push_back({Text(property.Name), TypedValue(property.Value)});
  return project;
}

// ---------------------------------------------------------------------------
// Bare .dpr and .dpk sources

// Enough of Pascal's lexical rules to read a uses clause: words, quoted texts, symbols, and
// the brace comments that carry a unit's form name.
class TPascalScanner {
 public:
  enum class TKind { End, Word, Quoted, BraceComment, Symbol };
  struct TToken {
    TKind Kind = TKind::End;
    std::string Text;
  };

  explicit TPascalScanner(std::string_view text) : text_(text) {}

  // Brace comments other than compiler directives are given only when asked for.
  TToken Next(bool wantBraceComment = false) {
    // Each round skips one comment or returns one token. After the end of the text Next keeps
    // returning End, so callers may ask again.
    while (true) {
      while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
      const std::string_view rest = text_.substr(pos_);
      if (rest.empty()) return {};
      if (rest.starts_with("//")) {
        // When no line break follows, find gives npos, the largest value, and min turns it into
        // the end of the text.
        pos_ = std::min(text_.size(), text_.find('\n', pos_));
      } else if (rest.starts_with("(*")) {
        const size_t close = text_.find("*)", pos_ + 2);
        pos_ = close == std::string_view::npos ? text_.size() : close + 2;
      } else if (rest[0] == '{') {
        // A brace that is not closed takes the rest of the text: close is then rest.size(), and
        // the second min keeps pos_ from passing the end.
        const size_t close = std::min(rest.size(), rest.find('}'));
        pos_ += std::min(rest.size(), close + 1);
        if (wantBraceComment && !rest.starts_with("{$"))
          return {TKind::BraceComment, std::string(rest.substr(1, close - 1))};
      } else if (rest[0] == '\'') {
        return Quoted();
      } else if (IsAsciiAlnum(rest[0]) || rest[0] == '_' || static_cast<unsigned char>(rest[0]) >= 0x80) {
        // Dots are part of a word, so System.SysUtils comes out whole, and bytes from 0x80 up keep
        // UTF-8 names together.
        size_t end = 0;
        while (end < rest.size() && (IsAsciiAlnum(rest[end]) || rest[end] == '_' || rest[end] == '.' ||
                                     static_cast<unsigned char>(rest[end]) >= 0x80))
          ++end;
        pos_ += end;
        return {TKind::Word, std::string(rest.substr(0, end))};
      } else {
        ++pos_;
        return {TKind::Symbol, std::string(1, rest[0])};
      }
    }
  }

 private:
  // A doubled quote stands for one quote character.
  TToken Quoted() {
    std::string text;
    // Starts after the opening quote. 'it''s' gives it's; a text without a closing quote runs to
    // the end of the source.
    for (++pos_; pos_ < text_.size(); ++pos_) {
      if (text_[pos_] == '\'') {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
          text += '\'';
          ++pos_;
          continue;
        }
        ++pos_;
        break;
      }
      text += text_[pos_];
    }
    return {TKind::Quoted, text};
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// The units a program's uses clause (a package's contains clause) names with an in path:
// "Name in 'path' {Form}" entries separated by commas. A clause the scanner cannot follow
// ends the list: the IDE opens such a source all the same.
std::vector<TProjectUnit> ClauseUnits(std::string_view source, std::string_view keyword,
                                      const fs::path& folder) {
  using TKind = TPascalScanner::TKind;
  TPascalScanner scanner(source);
  TPascalScanner::TToken token;
  // Stops at the first word equal to the keyword. Without one the scanner is at its end, and the
  // loop below adds nothing.
  do token = scanner.Next();
  while (token.Kind != TKind::End && !(token.Kind == TKind::Word && SameAscii(token.Text, keyword)));

  std::vector<TProjectUnit> units;
  // Each round starts at a unit's name and goes on only after a comma. "Main in 'Main.pas'
  // {Form1}, SysUtils;" gives one unit, Main.pas with Form1: SysUtils has no path, and the
  // semicolon ends the list.
  for (token = scanner.Next(); token.Kind == TKind::Word; token = scanner.Next()) {
    token = scanner.Next();
    if (token.Kind == TKind::Word && SameAscii(token.Text, "in")) {
      token = scanner.Next();
      if (token.Kind != TKind::Quoted) break;
      TProjectUnit unit{Text(token.Text), ResolveProjectPath(folder, token.Text), String()};
      // Only here can a brace comment name a form; elsewhere in the clause the scanner skips them.
      token = scanner.Next(true);
      if (token.Kind == TKind::BraceComment) {
        // A data module's comment reads {Name: TDataModule}.
        unit.Form = Text(Trim(std::string_view(token.Text).substr(0, token.Text.find(':'))));
        // Moves on to the comma or semicolon that the test below expects; without a form comment,
        // token holds it already.
        token = scanner.Next();
      }
      units.push_back(std::move(unit));
    }
    if (token.Kind != TKind::Symbol || token.Text != ",") break;
  }
  return units;
}

TProjectData LoadSource(const fs::path& file, bool isPackage) {
  const std::string source = ReadBytes(file);
  TProjectData project;
  project.ProjectFile = file;
  // A bare source is its own main source. Its configuration and options stay empty, as the file
  // states none.
  project.MainSource = file;
  project.Units = ClauseUnits(source, isPackage ? "contains" : "uses", file.parent_path());
  return project;
}

TTypeKind KindOf(const Variant& value) {
  switch (value.VarType()) {
    case TVarType::varBoolean:
      return TTypeKind::tkEnumeration;
    case TVarType::varInteger:
      return TTypeKind::tkInteger;
    case TVarType::varDouble:
      return TTypeKind::tkFloat;
    // Text, and whatever else is not named above, is listed as a string.
    default:
      return TTypeKind::tkUString;
  }
}

}  // namespace

TProjectData LoadProject(const fs::path& File, const String& Config) {
  // Made absolute first, so that parent_path gives a real folder to resolve unit names against
  // even for a bare file name.
  const fs::path file = fs::absolute(File);
  const std::string extension = Lower(file.extension().string());
  if (extension == ".dproj") return LoadDproj(file, Config);
  if (extension == ".dpr" || extension == ".dpk") return LoadSource(file, extension == ".dpk");
  RaiseLoadError(file, 0, "not a Delphi project (.dproj, .dpr or .dpk)");
}

std::vector<TIDEProjectOption> IDEProjectOptions(const TProjectData& Project) {
  std::vector<TIDEProjectOption> options;
  bool listsDebugDCUs = false;
  for (const TProjectOption& option : Project.Options) {
    const bool debugDCUs = SameText(option.Name, u"DCC_DebugDCUs");
    // Gathers over all options; a plain assignment would keep only the last one's answer.
    listsDebugDCUs |= debugDCUs;
    options.push_back(
        {debugDCUs ? String(u"LinkDebugVcl") : option.Name, KindOf(option.Value), option.Value});
  }
  // Added as false when the project does not set it, so the IDE's list has this option in either
  // case.
  if (!listsDebugDCUs) options.push_back({u"LinkDebugVcl", TTypeKind::tkEnumeration, Variant(false)});
  return options;
}

}  // namespace idehost
