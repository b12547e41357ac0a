#include <gtest/gtest.h>

#include <fstream>

#include "host/files/ProjectLoader.h"
#include "host/files/TextScan.h"
#include "host/files/Utf8Path.h"
#include "host/services/Projects.h"
#include "tests/support/PlatformSupport.h"
#include "tests/support/TempFiles.h"

namespace {

namespace fs = std::filesystem;
using idehost::EProjectLoadError;
using idehost::IDEProjectOptions;
using idehost::LoadProject;
using idehost::TProjectData;

// Absolute in the platform's own form (on Windows with its drive, as the loader gives paths).
const fs::path kSample = fs::absolute(fs::path(TRACEPIN_SOURCE_DIR) / "tests" / "data" / "LogDemo");

// The pointer goes into the project's own list, so it is good for as long as that project lives;
// where LoadProject's result is passed in directly, the callers compare it with null in the same
// expression and keep nothing. Null means that no option has the name, and callers that
// dereference at once count on the option being there.
const Variant* FindOption(const TProjectData& project, const String& name) {
  for (const auto& option : project.Options)
    if (option.Name == name) return &option.Value;
  return nullptr;
}

size_t OptionPosition(const TProjectData& project, const String& name) {
  for (size_t i = 0; i < project.Options.size(); ++i)
    if (project.Options[i].Name == name) return i;
  return SIZE_MAX;
}

// The message of the error loading File raises, or a failure when it loads.
std::string LoadError(const fs::path& file, const String& config = String(), const String& platform = String()) {
  try {
    LoadProject(file, config, platform);
  } catch (const EProjectLoadError& error) {
    return error.what();
  }
  ADD_FAILURE() << file << " loaded";
  return {};
}

TEST(ProjectLoader, ReadsTheSampleProjectInItsDefaultConfiguration) {
  const TProjectData project = LoadProject(kSample / "LogDemo.dproj");
  EXPECT_EQ(project.MainSource, kSample / "LogDemo.dpr");
  EXPECT_EQ(project.DefaultConfig, u"Debug");
  EXPECT_EQ(project.Config, u"Debug");

  ASSERT_EQ(project.Units.size(), 3u);
  EXPECT_EQ(project.Units[0].Include, u"Forms\\MainForm.pas");
  EXPECT_EQ(project.Units[0].File, kSample / "Forms" / "MainForm.pas");
  EXPECT_EQ(project.Units[0].Form, u"frmMain");
  EXPECT_EQ(project.Units[1].Form, u"");
  EXPECT_EQ(project.Units[2].Form, u"dmLogData");
  for (const auto& unit : project.Units) EXPECT_TRUE(fs::is_regular_file(unit.File)) << unit.File;

  EXPECT_EQ(*FindOption(project, u"DCC_DebugDCUs"), Variant(true));
  EXPECT_EQ(*FindOption(project, u"DCC_Optimize"), Variant(false));
  EXPECT_EQ(*FindOption(project, u"DCC_RemoteDebug"), Variant(false)) << "Cfg_1_Win32 overrides Cfg_1";
  EXPECT_EQ(*FindOption(project, u"VerInfo_Locale"), Variant(int64_t{1033}));
  EXPECT_EQ(*FindOption(project, u"DCC_Define"), Variant(u"DEBUG;"));
  EXPECT_EQ(*FindOption(project, u"DCC_DcuOutput"), Variant(u".\\Win32\\Debug"));
  EXPECT_EQ(*FindOption(project, u"DCC_Namespace"),
            Variant(u"Winapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;Vcl;Vcl.Imaging;"
                    u"Vcl.Touch;Vcl.Samples;Vcl.Shell;System;Xml;Data;Datasnap;Web;Soap;"));
  EXPECT_NE(FindOption(project, u"VerInfo_Keys")->AsString().find(u"FileDescription=LogDemo;"), String::npos);
  EXPECT_EQ(FindOption(project, u"DCC_DebugInformation"), nullptr) << "a Release option";
  for (const char16_t* plumbing : {u"Base", u"Base_Win32", u"Cfg_1", u"Cfg_1_Win32", u"CfgParent"})
    EXPECT_EQ(FindOption(project, plumbing), nullptr) << StringToUtf8(plumbing);

  // Document order, each name where it first appears.
  const std::vector<size_t> order = {
      OptionPosition(project, u"ProjectGuid"),   OptionPosition(project, u"MainSource"),
      OptionPosition(project, u"DCC_DcuOutput"), OptionPosition(project, u"DCC_Namespace"),
      OptionPosition(project, u"BT_BuildType"),  OptionPosition(project, u"DCC_Define"),
      OptionPosition(project, u"DCC_DebugDCUs"), OptionPosition(project, u"AppEnableRuntimeThemes")};
  // SIZE_MAX, given for a missing name, breaks the ascending order unless the names after it are
  // missing too. The next check covers that case: when the last position lies inside the list and
  // the row ascends, the others lie inside it too.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_LT(order.back(), project.Options.size());
}

// An empty request takes the project's default, and the name comes back in the project's spelling,
// so rElEaSe yields Release. Profiling shares Debug's define and its setting for optimization but
// has DebugDCUs off where Debug has it on, as a child's group applied after its parent's gives.
// Were the order turned round, Debug's true would win.
TEST(ProjectLoader, ChosenConfigurationAppliesBaseThenItsChainOfParents) {
  struct Case {
    const char16_t* Requested;
    const char16_t* Config;
    std::optional<Variant> DebugDCUs;  // none: not set
    std::optional<Variant> Define;
    std::optional<Variant> Optimize;
  };
  const Case cases[] = {
      {u"", u"Debug", Variant(true), Variant(u"DEBUG;"), Variant(false)},
      {u"Release", u"Release", std::nullopt, Variant(u"RELEASE;"), std::nullopt},
      {u"rElEaSe", u"Release", std::nullopt, Variant(u"RELEASE;"), std::nullopt},
      {u"Profiling", u"Profiling", Variant(false), Variant(u"DEBUG;"), Variant(false)},
      {u"Base", u"Base", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Requested));
    const TProjectData project = LoadProject(kSample / "LogDemo.dproj", c.Requested);
    EXPECT_EQ(project.Config, c.Config);
    EXPECT_EQ(project.DefaultConfig, u"Debug");
    // Presence is compared before the value, and the value is read only when both sides have one.
    // An option missing by mistake is thus a plain failure and the remaining cases still run, and
    // an option that is set where none is expected fails too.
    const auto expectOption = [&](const String& name, const std::optional<Variant>& expected) {
      const Variant* value = FindOption(project, name);
      EXPECT_EQ(value != nullptr, expected.has_value()) << StringToUtf8(name);
      if (value && expected) {
        EXPECT_EQ(*value, *expected) << StringToUtf8(name);
      }
    };
    expectOption(u"DCC_DebugDCUs", c.DebugDCUs);
    expectOption(u"DCC_Define", c.Define);
    expectOption(u"DCC_Optimize", c.Optimize);
    EXPECT_EQ(*FindOption(project, u"DCC_E"), Variant(false)) << "Base applies to every configuration";
  }
  const std::string error = LoadError(kSample / "LogDemo.dproj", u"Nightly");
  EXPECT_NE(error.find("no configuration is named \"Nightly\" (there are Profiling, Release, Base, Debug)"),
            std::string::npos)
      << error;
}

// A project in the 2007 format lists no configurations: its groups' conditions name them with
// the platform AnyCPU, and each applies as the IDE has it once it upgrades the project.
TEST(ProjectLoader, ProjectOfThe2007FormatAppliesItsOwnConfigurations) {
  const fs::path legacy =
      fs::absolute(fs::path(TRACEPIN_SOURCE_DIR) / "tests" / "data" / "Legacy" / "Legacy.dproj");
  const struct {
    const char16_t* Requested;
    const char16_t* Config;
    const char16_t* Define;
    bool DebugDCUs;
  } cases[] = {
      {u"", u"Debug", u"DEBUG", true},
      {u"Release", u"Release", u"RELEASE", false},
      {u"rElEaSe", u"Release", u"RELEASE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Requested));
    const TProjectData project = LoadProject(legacy, c.Requested);
    EXPECT_EQ(project.DefaultConfig, u"Debug");
    EXPECT_EQ(project.Config, c.Config);
    EXPECT_EQ(*FindOption(project, u"DCC_Define"), Variant(c.Define));
    EXPECT_EQ(FindOption(project, u"DCC_DebugDCUs") != nullptr, c.DebugDCUs);
    EXPECT_EQ(*FindOption(project, u"DCC_DCCCompiler"), Variant(u"DCC32"))
        << "the groups without a condition";
    ASSERT_EQ(project.Units.size(), 1u);
    EXPECT_EQ(project.Units[0].Form, u"frmLegacy");
  }
}

// Delphi package projects refer to required packages, such as .dcp files, with the same
// DCCReference items as to their units. One unit in the result shows that the loader tells them
// apart.
TEST(ProjectLoader, PackageRequirementsAreNoUnits) {
  const TProjectData project = LoadProject(
      fs::absolute(fs::path(TRACEPIN_SOURCE_DIR) / "tests" / "data" / "Package" / "TracePack.dproj"));
  ASSERT_EQ(project.Units.size(), 1u);
  EXPECT_EQ(project.Units[0].Include, u"TracePackUnit.pas");
}

// IDEProjectOptions takes the loaded project and gives the option list as the IDE would report it:
// the name DCC_DebugDCUs is replaced by LinkDebugVcl, and a type kind stands beside the value.
TEST(ProjectLoader, IDEReportsTheDebugDCUSwitchAsLinkDebugVcl) {
  const auto debug = IDEProjectOptions(LoadProject(kSample / "LogDemo.dproj"));
  const auto release = IDEProjectOptions(LoadProject(kSample / "LogDemo.dproj", u"Release"));
  const auto named = [](const auto& options, const String& name) {
    std::vector<idehost::TIDEProjectOption> found;
    for (const auto& option : options)
      if (option.Name == name) found.push_back(option);
    return found;
  };
  ASSERT_EQ(named(debug, u"LinkDebugVcl").size(), 1u);
  EXPECT_EQ(named(debug, u"LinkDebugVcl")[0].Kind, TTypeKind::tkEnumeration);
  EXPECT_EQ(named(debug, u"LinkDebugVcl")[0].Value, Variant(true));
  EXPECT_TRUE(named(debug, u"DCC_DebugDCUs").empty());
  EXPECT_EQ(named(debug, u"VerInfo_Locale")[0].Kind, TTypeKind::tkInteger);
  EXPECT_EQ(named(debug, u"DCC_Define")[0].Kind, TTypeKind::tkUString);

  // The IDE lists the switch also where the configuration leaves it at its default, off.
  ASSERT_EQ(named(release, u"LinkDebugVcl").size(), 1u);
  // The Release configuration of the sample has no DCC_DebugDCUs, so this false comes from the
  // conversion and not from the project file.
  EXPECT_EQ(named(release, u"LinkDebugVcl")[0].Value, Variant(false));
}

// The sample's source, copied where no .dproj is beside it.
TEST(ProjectLoader, BareProgramSourceHasNoOptionsAndItsUsesClauseUnits) {
  const fs::path folder = MakeTempFolder("hc-bare");
  const fs::path source = folder / "LogDemo.dpr";
  fs::copy_file(kSample / "LogDemo.dpr", source);
  const TProjectData project = LoadProject(source);
  fs::remove_all(folder);
  EXPECT_EQ(project.MainSource, source);
  EXPECT_TRUE(project.Options.empty());
  EXPECT_EQ(project.DefaultConfig, u"");
  EXPECT_EQ(project.Platform, u"");
  ASSERT_EQ(project.Units.size(), 3u);
  EXPECT_EQ(project.Units[0].Include, u"Forms\\MainForm.pas");
  EXPECT_EQ(project.Units[0].File, folder / "Forms" / "MainForm.pas");
  EXPECT_EQ(project.Units[0].Form, u"frmMain");
  EXPECT_EQ(project.Units[1].Form, u"");
  EXPECT_EQ(project.Units[2].Form, u"dmLogData");
}

// The IDE opens a project on the platform it was saved with, and a source's .dproj for it.
TEST(ProjectLoader, PlatformIsTheSavedOneOrTheOneAskedForAndSwitchesItsGroups) {
  const fs::path wide = kSample.parent_path() / "Wide";
  const struct {
    fs::path File;
    const char16_t* Config;
    const char16_t* Platform;
    const char16_t* Chosen;
    bool DebugDCUs;
  } cases[] = {
      {wide / "Wide.dproj", u"", u"", u"Win64", true},
      {wide / "Wide.dproj", u"", u"win32", u"Win32", false},
      {wide / "Wide.dproj", u"Release", u"WIN64", u"Win64", false},
      {wide / "Wide.dpr", u"", u"", u"Win64", true},
      {wide / "Wide.dpr", u"debug", u"Win32", u"Win32", false},
      {kSample / "LogDemo.dpr", u"", u"", u"Win32", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File.string() + " " + StringToUtf8(c.Config) + " " + StringToUtf8(c.Platform));
    const TProjectData project = LoadProject(c.File, c.Config, c.Platform);
    EXPECT_EQ(project.ProjectFile, fs::path(c.File).replace_extension(".dproj"));
    EXPECT_EQ(project.Platform, c.Chosen);
    const Variant* debugDCUs = FindOption(project, u"DCC_DebugDCUs");
    EXPECT_EQ(debugDCUs && debugDCUs->AsBoolean(), c.DebugDCUs);
    EXPECT_EQ(*FindOption(project, u"DCC_DcuOutput"),
              Variant(u".\\" + project.Platform + u"\\" + project.Config));
  }
  EXPECT_EQ(LoadProject(wide / "Wide.dproj").Platforms, (std::vector<String>{u"Win64", u"Win32"}));
  EXPECT_NE(LoadError(wide / "Wide.dproj", u"", u"OSX32").find("no platform is named \"OSX32\" (there are Win64, Win32)"),
            std::string::npos);
  EXPECT_NE(LoadError(kSample.parent_path() / "BareProgram" / "Bare.dpr", u"", u"Win32")
                .find("no platform is named \"Win32\" (a project source without its .dproj has none)"),
            std::string::npos);
}

// Gives a test a folder of its own, in which Demo.dpr already lies because the projects that Dproj
// writes name it as main source by default; without the file they would fail to load before
// reaching what the test is about.
class ProjectLoaderFiles : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("hc-project");
    Write("Demo.dpr", "program Demo;\nbegin\nend.\n");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Missing parent folders are created and a file of the same name is replaced, which lets loops
  // reuse one name. Binary mode keeps CR and LF as given, and the stream is a temporary that
  // closes at the end of its statement, so the text is written out before the path is returned.
  fs::path Write(const std::string& name, const std::string& text) {
    fs::create_directories((folder_ / name).parent_path());
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }
  // A project whose first group names the main source, then Body.
  fs::path Dproj(const std::string& body, const std::string& mainSource = "Demo.dpr") {
    return Write("Demo.dproj",
                 "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n"
                 "  <PropertyGroup>\n"
                 "    <MainSource>" +
                     mainSource +
                     "</MainSource>\n"
                     "    <Config Condition=\"'$(Config)'==''\">Debug</Config>\n"
                     "  </PropertyGroup>\n" +
                     body + "</Project>\n");
  }

  fs::path folder_;
};

TEST_F(ProjectLoaderFiles, ConditionsEvaluateOverThePropertiesSetSoFar) {
  const struct {
    const char* Condition;
    bool Applies;
  } cases[] = {
      {"'$(Config)'=='Debug'", true},
      {"'$(Config)'=='debug'", true},
      {"'$(Config)'!='Debug'", false},
      {"$(Config)==Debug", true},
      {"'$(Undefined)'==''", true},
      {"'$(Platform)'=='Win32' and '$(Config)'=='Release'", false},
      {"'$(Config)'=='Release' or '$(Platform)'=='Win32'", true},
      {"('a'=='b' or 'c'=='c') and ('d'!='e')", true},
      {"'a'=='b' or 'c'=='c' and 'd'=='e'", false},
      {"'$(Later)'!=''", false},
      {" true ", true},
      {"'yes'", true},
      {"!('a'=='b')", true},
      {"!!true and !off", true},
      {"Exists('Demo.dpr')", true},  // in the project's folder, not the working one
      {"exists('sub\\DEMO.DPR')", true},
      {"Exists('Sub\\')", true},
      {"Exists('$(Config).pas')", false},
      {"!Exists('')", true},
      {"HasTrailingSlash('out\\') and HasTrailingSlash('out/') and !HasTrailingSlash('out')", true},
      {"'10' > '9'", true},
      {"'0x10' == '16' and '1.0' == '1' and '-2' < '1'", true},
      {"'2' <= '2.0' and '3' >= '4'", false},
      {"'true' == 'On'", true},
      {"'Débogage' == 'DÉBOGAGE'", true},
  };
  Write("Sub/Demo.dpr", "program Demo;\nend.\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Condition);
    const fs::path file = Dproj(std::string("  <PropertyGroup Condition=\"") + c.Condition +
                                "\">\n    <Marker>yes</Marker>\n  </PropertyGroup>\n"
                                "  <PropertyGroup>\n    <Later>set</Later>\n  </PropertyGroup>\n");
    EXPECT_EQ(FindOption(LoadProject(file), u"Marker") != nullptr, c.Applies);
  }
}

TEST_F(ProjectLoaderFiles, UnknownConditionFormsNameTheFileAndLine) {
  for (const char* condition :
       {"'a'<'b'", "'1' <= ''", "!", "!'x'", "Exists('a', 'b')", "Exists('a'", "Glob('*.pas')", "'a'=='a' and",
        "('a'=='a'", "'a'=='b", "'x'", "'$([System.IO.Path]::GetFileName(x))'==''", "'@(Items)'==''"}) {
    SCOPED_TRACE(condition);
    const fs::path file = Dproj(std::string("  <PropertyGroup>\n    <Value Condition=\"") + condition +
                                "\">1</Value>\n  </PropertyGroup>\n");
    const std::string error = LoadError(file);
    EXPECT_TRUE(error.starts_with(file.string() + ":7: cannot evaluate the condition")) << error;
  }
}

// Lines are counted as the file has them, whatever its encoding and line ends.
TEST_F(ProjectLoaderFiles, ErrorsNameTheLineInEveryEncodingAndLineEnd) {
  const std::string lines[] = {"<Project>",
                               "  <PropertyGroup>",
                               "    <MainSource>Demo.dpr</MainSource>",
                               "  </PropertyGroup>",
                               "  <PropertyGroup Condition=\"'a'<>'b'\">",
                               "  </PropertyGroup>",
                               "</Project>"};
  const auto joined = [&](const std::string& end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
  };
  // Widening a byte with a zero byte is enough for UTF-16 here because the lines are plain ASCII.
  // The zero sits after the character for little endian and before it for big endian, so '<'
  // becomes 3C 00 or 00 3C, and the byte order mark in front tells the reader which it is.
  const auto utf16 = [](const std::string& text, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : text) bytes += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return bytes;
  };
  const std::pair<const char*, std::string> files[] = {
      {"LF", joined("\n")},
      {"CR LF", joined("\r\n")},
      {"CR", joined("\r")},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + joined("\r\n")},
      {"UTF-16 LE", utf16(joined("\r\n"), true)},
      {"UTF-16 BE", utf16(joined("\n"), false)},
  };
  for (const auto& [what, text] : files) {
    const fs::path file = Write("Encoded.dproj", text);
    const std::string error = LoadError(file);
    // The faulty condition is the fifth entry of the list, so 5 is right for the six files alike.
    // A CR LF pair therefore has to count as one line end, and a lone CR as one too.
    EXPECT_TRUE(error.starts_with(file.string() + ":5: cannot evaluate the condition"))
        << what << ": " << error;
  }
}

TEST_F(ProjectLoaderFiles, BrokenProjectsAreClearErrors) {
  struct TCase {
    std::string Text;
    std::string Expected;  // after the file name
  };
  std::vector<TCase> cases = {
      {"<Project>\n  <PropertyGroup>\n    <MainSource>Demo.dpr</MainSource>\n</Project>\n",
       ":4: not well-formed XML"},
      {"", ":1: not well-formed XML"},
      {"<Project>\n  <PropertyGroup>\n    <Config>Debug</Config>\n  </PropertyGroup>\n</Project>\n",
       ": the project names no main source"},
      {"<Project>\n  <PropertyGroup>\n    <MainSource>Lost.dpr</MainSource>\n  "
       "</PropertyGroup>\n</Project>\n",
       ":3: the main source \"Lost.dpr\" does not exist"},
      {"<Solution/>\n", ":1: not an MSBuild project"},
      {"<Project>\n  <PropertyGroup>\n    <MainSource>" + std::string(300, 'L') +
           ".dpr</MainSource>\n  </PropertyGroup>\n</Project>\n",
       ":3: the main source \"" + std::string(300, 'L') +
           ".dpr\" does not exist"},  // no file system holds it
  };
  // A file meant to exhaust the host: a value doubled at every line, and parentheses without end.
  std::string doubling = "<Project>\n  <PropertyGroup>\n    <A>ab</A>\n";
  for (int i = 0; i < 30; ++i) doubling += "    <A>$(A)$(A)</A>\n";
  cases.push_back({doubling + "  </PropertyGroup>\n</Project>\n",
                   ":23: cannot evaluate the value of <A>: it grows beyond 1048576 characters"});
  // Many copies of a value as long as one may be, in properties and in unit references.
  std::string megabyte =
      "<Project>\n  <PropertyGroup>\n    <MainSource>Demo.dpr</MainSource>\n    <A>ab</A>\n";
  for (int i = 0; i < 19; ++i) megabyte += "    <A>$(A)$(A)</A>\n";  // lines 5 to 23
  std::string copies = megabyte, references = megabyte + "  </PropertyGroup>\n  <ItemGroup>\n";
  for (int i = 1; i <= 17; ++i) {
    copies += "    <B" + std::to_string(i) + ">$(A)</B" + std::to_string(i) + ">\n";  // lines 24 to 40
    references += "    <DCCReference Include=\"$(A)\"/>\n";                           // lines 26 to 42
  }
  // With A and the main source the fifteenth copy is one too many; the references count alone.
  const std::string together = ": the project's values grow beyond 16777216 characters together";
  cases.push_back(
      {copies + "  </PropertyGroup>\n</Project>\n", ":38: cannot evaluate the value of <B15>" + together});
  cases.push_back({references + "  </ItemGroup>\n</Project>\n",
                   ":42: cannot evaluate the Include of <DCCReference>" + together});
  cases.push_back({megabyte + "  </PropertyGroup>\n  <ItemGroup>\n    <DCCReference Include=\"$(A)$(A)\"/>\n"
                              "  </ItemGroup>\n</Project>\n",
                   ":26: cannot evaluate the Include of <DCCReference>: it grows beyond 1048576 characters"});
  // The depth of nesting has to be bounded as well: a parser that calls itself for each
  // parenthesis could use up the stack before it found the end.
  cases.push_back({"<Project>\n  <PropertyGroup Condition=\"" + std::string(100000, '(') +
                       "\">\n  </PropertyGroup>\n</Project>\n",
                   ":2: cannot evaluate the condition"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.substr(0, 200));
    const fs::path file = Write("Broken.dproj", c.Text);
    const std::string error = LoadError(file);
    EXPECT_TRUE(error.starts_with(file.string() + c.Expected)) << error;
  }
  EXPECT_TRUE(LoadError(folder_ / "Absent.dproj").ends_with("Absent.dproj: the file does not exist"));
  fs::create_directory(folder_ / "Folder.dpr");
  EXPECT_TRUE(LoadError(folder_ / "Folder.dpr").ends_with("Folder.dpr: not a file"));
  EXPECT_TRUE(LoadError(Write("Notes.txt", "x")).ends_with("not a Delphi project (.dproj, .dpr or .dpk)"));
}

// A configuration is one the project names, in every format; a bare source names none.
TEST_F(ProjectLoaderFiles, UnknownConfigurationIsAnErrorInEveryFormat) {
  const fs::path data = fs::absolute(fs::path(TRACEPIN_SOURCE_DIR) / "tests" / "data");
  const fs::path byCondition = Dproj(
      "  <PropertyGroup Condition=\"'$(Config)'=='Release'\">\n    <Marker>yes</Marker>\n  "
      "</PropertyGroup>\n");
  const fs::path withoutConfig = Write("Plain.dproj",
                                       "<Project>\n  <PropertyGroup>\n    <MainSource>Demo.dpr</MainSource>\n"
                                       "  </PropertyGroup>\n</Project>\n");
  const struct {
    fs::path File;
    const char16_t* Config;
    std::string Error;  // empty: it loads
  } cases[] = {
      {kSample / "LogDemo.dproj", u"Nightly", "(there are Profiling, Release, Base, Debug)"},
      {data / "Legacy" / "Legacy.dproj", u"Nightly", "(there are Release, Debug)"},
      {data / "Legacy" / "Legacy.dproj", u"Base", "(there are Release, Debug)"},
      {byCondition, u"Nightly", "(there are Release, Debug)"},
      {byCondition, u"release", ""},
      {byCondition, u"Debug", ""},
      {withoutConfig, u"Debug", "(the project names none)"},
      {data / "BareProgram" / "Bare.dpr", u"Debug", "(a project source without its .dproj has none)"},
      {Write("Pack.dpk", "package Pack;\ncontains\nend.\n"), u"Release",
       "(a project source without its .dproj has none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File.string() + " " + StringToUtf8(c.Config));
    if (c.Error.empty()) {
      EXPECT_TRUE(SameText(LoadProject(c.File, c.Config).Config, c.Config));
      continue;
    }
    const std::string error = LoadError(c.File, c.Config);
    EXPECT_NE(error.find("no configuration is named \"" + StringToUtf8(c.Config) + "\" " + c.Error),
              std::string::npos)
        << error;
  }
  EXPECT_NE(FindOption(LoadProject(byCondition, u"Release"), u"Marker"), nullptr);
  EXPECT_EQ(FindOption(LoadProject(byCondition), u"Marker"), nullptr);

  const fs::path accented = Write("Accented.dproj",
                                  "<Project>\n  <PropertyGroup>\n    <MainSource>Demo.dpr</MainSource>\n"
                                  "  </PropertyGroup>\n  <PropertyGroup Condition=\"'$(Config)'=='Débogage'\">\n"
                                  "    <Marker>yes</Marker>\n  </PropertyGroup>\n</Project>\n");
  const TProjectData project = LoadProject(accented, u"DÉBOGAGE");
  EXPECT_EQ(project.Config, u"Débogage");
  EXPECT_NE(FindOption(project, u"Marker"), nullptr);
}

TEST(ProjectLoader, NamesCompareByTheSimpleUpperCaseOfEachCharacter) {
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } cases[] = {
      {"Débogage", "DÉBOGAGE", true}, {"ÿ", "Ÿ", true},        {"Łódź", "ŁÓDŹ", true},
      {"Ελληνικά ς", "ΕΛΛΗΝΙΚΆ Σ", true}, {"Отладка ё", "ОТЛАДКА Ё", true}, {"ı", "I", true},
      {"é", "e", false},              {"Straße", "STRASSE", false}, {"Débogage", "Debogage", false},
  };
  for (const auto& c : cases) EXPECT_EQ(idehost::SameCaseless(c.A, c.B), c.Same) << c.A << " " << c.B;
}

TEST_F(ProjectLoaderFiles, WindowsPathsResolveWhateverTheirLetterCase) {
  // The folder and the files on disk are spelled differently from the project, which writes them
  // as source, MAIN FORM.pas and DEMO.DPR. Where the file system tells case apart, the loader has
  // to look for the real names.
  Write("Source/Main Form.pas", "unit MainForm;\nend.\n");
  const fs::path file = Dproj(
      "  <ItemGroup>\n    <DCCReference Include=\"source\\MAIN FORM.pas\"/>\n  </ItemGroup>\n", "DEMO.DPR");
  const TProjectData project = LoadProject(file);
  ASSERT_EQ(project.Units.size(), 1u);
  if (Win32StandIn) {
    EXPECT_EQ(project.MainSource, folder_ / "Demo.dpr");
    EXPECT_EQ(project.Units[0].File, folder_ / "Source" / "Main Form.pas");
  } else {
    // Windows finds the files whatever the case, so the names stay as the project writes them.
    EXPECT_TRUE(fs::equivalent(project.MainSource, folder_ / "Demo.dpr")) << project.MainSource;
    EXPECT_TRUE(fs::equivalent(project.Units[0].File, folder_ / "Source" / "Main Form.pas"))
        << project.Units[0].File;
  }
}

// A project's names beyond ASCII are UTF-8 in its XML and name the files the system holds by
// them (on Windows by their UTF-16 names, not through the ANSI code page).
TEST_F(ProjectLoaderFiles, NamesBeyondAsciiNameTheirFiles) {
  const fs::path unit = folder_ / idehost::Utf8Path("Ünits/Größe 日本.pas");
  fs::create_directories(unit.parent_path());
  std::ofstream(unit) << "unit Groesse;\nend.\n";
  const TProjectData project = LoadProject(
      Dproj("  <ItemGroup>\n    <DCCReference Include=\"Ünits\\Größe 日本.pas\"/>\n  </ItemGroup>\n"));
  ASSERT_EQ(project.Units.size(), 1u);
  EXPECT_EQ(project.Units[0].Include, u"Ünits\\Größe 日本.pas");
  std::error_code error;
  EXPECT_TRUE(fs::equivalent(project.Units[0].File, unit, error)) << project.Units[0].File;
}

TEST_F(ProjectLoaderFiles, AnIncludeNamesEachOfItsUnitsWithoutBlanks) {
  const TProjectData project = LoadProject(
      Dproj("  <ItemGroup>\n    <DCCReference Include=\" A.pas; Sub\\B.pas ;;rtl.dcp;C.pas\">\n"
            "      <Form>frm</Form>\n    </DCCReference>\n  </ItemGroup>\n"));
  ASSERT_EQ(project.Units.size(), 3u);
  EXPECT_EQ(project.Units[0].Include, u"A.pas");
  EXPECT_EQ(project.Units[1].Include, u"Sub\\B.pas");
  EXPECT_EQ(project.Units[1].File, folder_ / "Sub" / "B.pas");
  EXPECT_EQ(project.Units[2].Include, u"C.pas");
  EXPECT_EQ(project.Units[2].Form, u"frm");
}

// A project source is read as a unit is: by its byte order mark, else in the ANSI code page.
TEST_F(ProjectLoaderFiles, ProjectSourceIsReadInTheEncodingItsMarkOrTheCodePageGives) {
  const fs::path unit = folder_ / idehost::Utf8Path("Ünit.pas");
  std::ofstream(unit) << "unit Unit1;\nend.\n";
  const auto utf16 = [](const String& text, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
      const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
      bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
  };
  const String program = u"program Bare;\r\nuses\r\n  Unit1 in '\u00DCnit.pas' {frmÜ};\r\nbegin\r\nend.\r\n";
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"Windows-1252", "program Bare;\nuses\n  Unit1 in '\xDCnit.pas' {frm\xDC};\nbegin\nend.\n"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + StringToUtf8(program)},
      {"UTF-16 LE", utf16(program, true)},
      {"UTF-16 BE", utf16(program, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TProjectData project = LoadProject(Write("Bare.dpr", c.Bytes));
    ASSERT_EQ(project.Units.size(), 1u);
    EXPECT_EQ(project.Units[0].Include, u"\u00DCnit.pas");
    EXPECT_EQ(project.Units[0].Form, u"frm\u00DC");
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(project.Units[0].File, unit, error)) << project.Units[0].File;
  }
  const TProjectData package = LoadProject(Write("Pack.dpk", utf16(u"package Pack;\ncontains\n  U in '\u00DCnit.pas';\nend.\n", true)));
  ASSERT_EQ(package.Units.size(), 1u);
  EXPECT_EQ(package.Units[0].Include, u"\u00DCnit.pas");
}

TEST_F(ProjectLoaderFiles, PackageSourceListsItsContainsClause) {
  // The source has a directive, a block comment, a line comment and a form name in braces, so the
  // parser must skip the first three and still read the last. The packages under requires are not
  // counted as units, and the unit files need not exist, for neither is written here.
  const fs::path file = Write("Pack.dpk",
                              "package Pack;\n{$R *.res}\nrequires\n  rtl, vcl;\n"
                              "contains\n  (* the units *) PackUnit in 'Src\\PackUnit.pas',\n"
                              "  // another\n  Other in 'Other.pas' {frmOther};\nend.\n");
  const TProjectData project = LoadProject(file);
  EXPECT_EQ(project.MainSource, file);
  ASSERT_EQ(project.Units.size(), 2u);
  EXPECT_EQ(project.Units[0].Include, u"Src\\PackUnit.pas");
  EXPECT_EQ(project.Units[1].Form, u"frmOther");
}

}  // namespace
