#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "host/services/Projects.h"
#include "host/services/ServicesCore.h"
#include "platformhost/CurrentUserHive.h"
#include "platformhost/ProcessBindings.h"
#include "platform/rtl/Registry.h"
#include "platform/win32/RegistryHive.h"
#include "source/Tracepin.Functions.h"
#include "source/Tracepin.PluginOptions.h"
#include "source/Tracepin.Wizard.h"
#include "tests/support/TempFiles.h"

using idehost::EFOpenError;
using idehost::TBreakpoint;
using idehost::TEditBuffer;
using idehost::TServicesCore;
using idehost::TFormEditor;
using idehost::TIDEProjectOption;
using idehost::TModule;
using idehost::TOpenProject;
using idehost::TProject;
using idehost::TProjectData;
using idehost::TProjectGroup;
using idehost::TProjectOption;
using idehost::TProjectOptions;
using idehost::TProjectUnit;

namespace {

namespace fs = std::filesystem;

// The tests compare these texts letter for letter with what the checks post, so a change in the
// wording there has to be repeated here.
constexpr char16_t CodeSiteLoggingMessage[] = u"CodeSiteLogging NOT FOUND in the project file.";
constexpr char16_t DebugDCUsMessage[] = u"You need to build your project with debugging DCUs.";
constexpr char16_t LibraryPathMessage[] = u"Checking of LibrayrPath not currently implemented";

const std::string WithoutLogging = "program P;\r\n\r\nuses\r\n  Vcl.Forms;\r\n\r\nbegin\r\nend.\r\n";
const std::string WithLogging =
    "program P;\r\n\r\nuses\r\n  Vcl.Forms,\r\n  CodeSiteLogging;\r\n\r\nbegin\r\nend.\r\n";

String FileNameOf(const fs::path& path) {
  return Utf8ToString(path.string());
}

// The unit the user works in: messages point at its view 0's cursor.
constexpr char16_t UnitFile[] = u"C:\\Src\\Unit1.pas";
constexpr TOTAEditPos UnitCursor{7, 42};

// An in-process IDE, with project files written to a folder of the test's own.
class ProjectChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    bindings.BindCurrentUserHive(&hive);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The wizard goes first because it saves its settings on the way out and needs the hive for
    // it. The project then closes its files before their folder is removed.
    wizard.reset();
    project.reset();
    fs::remove_all(folder);
  }

  fs::path Write(const std::string& name, const std::string& text) {
    // The stream is a temporary and is closed at the end of this statement, so the file is
    // complete when the path is used. Binary mode keeps the line ends as given.
    std::ofstream(folder / name, std::ios::binary) << text;
    return folder / name;
  }
  // Writes the main source to disk as a side effect. The project file is just a path here, and
  // this function creates no file for it.
  TProjectData ProjectData(const std::string& mainSource, std::vector<TProjectOption> options = {}) {
    TProjectData data;
    data.ProjectFile = folder / "P.dproj";
    data.MainSource = Write("P.dpr", mainSource);
    data.Options = std::move(options);
    return data;
  }
  // A project whose main source holds MainSource, opened as the IDE opens it.
  void OpenProject(const std::string& mainSource, std::vector<TProjectOption> options = {}) {
    // Needed although the next line assigns: the new project would be constructed before the old
    // one is destroyed, and both would be open at once.
    project.reset();
    project = std::make_unique<TOpenProject>(*ide, ProjectData(mainSource, std::move(options)));
  }
  // A group and its active project reporting exactly these options, and no project source.
  ComPtr<TProjectOptions> OpenProjectWithOptions(std::vector<TIDEProjectOption> options) {
    // The options object is returned as well, because it records which values were asked for.
    ComPtr<TProjectOptions> projectOptions(new TProjectOptions(std::move(options)));
    ComPtr<TProject> active(new TProject(u"C:\\Src\\P.dproj", projectOptions));
    ide->Modules().AddModule(
        ComPtr<TProjectGroup>(new TProjectGroup(u"C:\\Src\\ProjectGroup1.groupproj", active)));
    ide->Modules().AddModule(active);
    return projectOptions;
  }
  ComPtr<TEditBuffer> OpenUnit(const std::string& text = std::string(50, '\n')) {
    ComPtr<TEditBuffer> unit = ide->OpenText(UnitFile, text);
    unit->SetCursor(UnitCursor);
    return unit;
  }

  void StoreChecks(uint8_t checks) {
    // Has an effect on wizards made afterwards, since a wizard reads its checks when it is
    // constructed.
    TRegIniFile(TracepinRegistryKey).WriteInteger(SetupSection, OptionsValue, checks);
  }
  void Click() {
    // The wizard is made at the first click and not in SetUp, so a test can store its checks
    // before. Further clicks use the same wizard until a test resets it.
    if (!wizard) wizard = ComPtr<TTRPNWizard>(new TTRPNWizard());
    wizard->TracepinMenuClick(nullptr);
  }

  std::vector<String> MessageTexts() const {
    std::vector<String> texts;
    for (const auto& message : ide->Messages().ToolMessages()) texts.push_back(message.Text);
    return texts;
  }

  // Destroyed from the last to the first: the wizard and the project before the IDE, the IDE
  // before the bindings, and the hive at the end.
  TRegistryHive hive;
  const fs::path folder = UniqueTempPath("project");
  TProcessBindings bindings;
  std::unique_ptr<TServicesCore> ide = std::make_unique<TServicesCore>(bindings);
  std::unique_ptr<TOpenProject> project;  // goes before the host
  ComPtr<TTRPNWizard> wizard;
};

struct TSourceCase {
  const char* What;
  std::string Source;
  bool Posts;
};

// The results follow one rule: the first whole word "uses", the first whole unit name and the
// first whole word "begin" must stand in this order, in any case. Comments count as text. A
// comment above the clause that names the unit puts the first name before "uses" and posts, while
// a comment holding both words satisfies the check without a real entry. A dot ends the name, but
// a letter, digit or underscore does not.
const TSourceCase SourceCases[] = {
    {"listed among other units", WithLogging, false},
    {"all capitals", "PROGRAM P;\r\nUSES\r\n  VCL.FORMS, CODESITELOGGING;\r\nBEGIN\r\nEND.", false},
    {"all lower case", "program p;\r\nuses\r\n  vcl.forms, codesitelogging;\r\nbegin\r\nend.", false},
    {"with an in clause",
     "program P;\nuses\n  CodeSiteLogging in '..\\Lib\\CodeSiteLogging.pas';\nbegin\nend.", false},
    {"followed by a full stop", "program P;\nuses\n  CodeSiteLogging.Helpers;\nbegin\nend.", false},
    {"at the very start and end", "uses CodeSiteLogging begin", false},
    {"a unit name that only begins with it", "program P;\nuses\n  CodeSiteLoggingEx;\nbegin\nend.", true},
    {"followed by a digit", "program P;\nuses\n  CodeSiteLogging2;\nbegin\nend.", true},
    {"after an underscore", "program P;\nuses\n  My_CodeSiteLogging;\nbegin\nend.", true},
    {"a comment above the uses names it",
     "{ Logs through CodeSiteLogging }\nprogram P;\nuses\n  CodeSiteLogging;\nbegin\nend.", true},
    {"a comment above the uses holds begin",
     "// begin here\nprogram P;\nuses\n  CodeSiteLogging;\nbegin\nend.", true},
    {"a comment with uses and the unit above a clause without it",
     "{ uses CodeSiteLogging when tracing }\nprogram P;\nuses\n  Vcl.Forms;\nbegin\nend.", false},
    {"no begin", "program P;\nuses\n  CodeSiteLogging;\nend.", true},
    {"no uses", "program P;\n// CodeSiteLogging\nbegin\nend.", true},
    {"the words in another order", "program P;\nbegin\n  uses CodeSiteLogging;\nend.", true},
    {"the unit after begin", "program P;\nuses\n  Vcl.Forms;\nbegin\n  CodeSiteLogging.Send('x');\nend.",
     true},
    {"empty", "", true},
};

TEST_F(ProjectChecks, CodeSiteLoggingMustStandBetweenTheFirstUsesAndTheFirstBegin) {
  OpenUnit("uses CodeSiteLogging; begin end.");  // the current module is not what is read
  for (const TSourceCase& c : SourceCases) {
    OpenProject(c.Source);
    ide->Messages().Clear();
    CheckCodeSiteLoggingUnit();
    // One message or none. The list is cleared for each case, so a message of an earlier source
    // cannot be counted here.
    EXPECT_EQ(MessageTexts(), c.Posts ? std::vector<String>{CodeSiteLoggingMessage} : std::vector<String>{})
        << c.What;
  }
}

TEST_F(ProjectChecks, UnsavedEditsToTheProjectSourceCount) {
  OpenProject(WithoutLogging);
  ComPtr<TEditBuffer> source = ide->Open(FileNameOf(folder / "P.dpr"));
  ASSERT_EQ(source, project->MainSource());  // the project's own buffer, not a copy
  source->SetCursor({12, 4});                // on the semicolon after Vcl.Forms
  source->TypeText(u",\r\n  CodeSiteLogging");
  // Makes another unit current, so the check has to find the project source through the project.
  OpenUnit();
  CheckCodeSiteLoggingUnit();
  EXPECT_TRUE(MessageTexts().empty());
  // The file still lacks the unit, so the missing message can come only from reading the editor's
  // buffer. The reader count below shows that the check released its reader.
  EXPECT_EQ(FileBytes(folder / "P.dpr"), WithoutLogging);
  EXPECT_EQ(source->LiveReaderCount(), 0);
}

TEST_F(ProjectChecks, WithoutAProjectOnlyTheLibraryPathNoticeIsPosted) {
  const struct {
    const char* What;
    std::function<void()> Arrange;
  } cases[] = {
      {"no module at all", [] {}},
      {"a group without an active project",
       [&] {
         OpenProject(WithoutLogging);
         project->Group()->SetActiveProject(nullptr);
       }},
  };
  // The library path check looks at no project, so its notice appears in both cases. The other two
  // have nothing to examine and stay silent.
  for (const auto& c : cases) {
    c.Arrange();
    OpenUnit();
    ide->Messages().Clear();
    CheckCodeSiteLoggingUnit();
    CheckDebugDCUs();
    CheckLibraryPath();
    EXPECT_EQ(MessageTexts(), std::vector<String>{LibraryPathMessage}) << c.What;
  }
}

TEST_F(ProjectChecks, TheProjectSourceIsThatOfTheVeryActiveProject) {
  // An active project that is not among the modules, and one of the same name that is:
  // names do not make it the project's module. The one among the modules lacks the unit, so
  // a lookup by name would post that.
  OpenProject(WithoutLogging);
  // Same file name and same options, but another object. The module lookup has to compare identity
  // to tell the two apart.
  ComPtr<TProject> elsewhere(
      new TProject(project->Project()->GetFileName(), project->Project()->ProjectOptions()));
  project->Group()->SetActiveProject(elsewhere);
  EXPECT_FALSE(FindProjectModule(elsewhere));
  EXPECT_FALSE(FindProjectModule(nullptr));
  CheckCodeSiteLoggingUnit();
  // No message means the check stopped without a module. Falling back to the module with the same
  // name would have posted, because that source lacks the unit.
  EXPECT_TRUE(MessageTexts().empty());

  // An active project among the modules without a source editor.
  elsewhere->AddFileEditor(ComPtr<IOTAEditor>(new TFormEditor(u"P.dproj")));
  ide->Modules().AddModule(elsewhere);
  EXPECT_EQ(FindProjectModule(elsewhere), ComPtr<IOTAModule>(elsewhere));
  // Now the module is found, but its one editor is a form editor. Without a source there is no
  // text to judge, and the check posts nothing.
  CheckCodeSiteLoggingUnit();
  EXPECT_TRUE(MessageTexts().empty());

  // The first group decides, wherever it stands.
  ComPtr<TProjectGroup> second(new TProjectGroup(u"Second.groupproj", elsewhere));
  ide->Modules().AddModule(second);
  // Each group now has a different active project, so the two lookups below reveal which group was
  // chosen.
  project->Group()->SetActiveProject(project->Project());
  EXPECT_EQ(FindProjectGroup(), ComPtr<IOTAProjectGroup>(project->Group()));
  EXPECT_EQ(FindActiveProject(), ComPtr<IOTAProject>(project->Project()));
}

struct TOptionCase {
  const char* What;
  std::vector<TIDEProjectOption> Options;
  size_t Messages;
  std::vector<String> Read;  // the names whose values the check asks for
};

// The kind is the same for each value, including numbers and texts, so the cases differ in the
// value alone.
TIDEProjectOption Option(const String& name, Variant value) {
  return {name, TTypeKind::tkEnumeration, std::move(value)};
}

// A name counts if it contains LinkDebugVcl in any case, so LinkDebugVc falls short by one letter.
// Its option is on for a number other than zero, 0.5 included, and for the text "true" in any
// case. Zero, empty, null and other texts such as "yes" are off, and each option that is off gives
// a message of its own.
const TOptionCase OptionCases[] = {
    {"false", {Option(u"LinkDebugVcl", false)}, 1, {u"LinkDebugVcl"}},
    {"true", {Option(u"LinkDebugVcl", true)}, 0, {u"LinkDebugVcl"}},
    {"a name in mixed case, read as listed",
     {Option(u"DCC_LINKdebugVCL_Win32", false)},
     1,
     {u"DCC_LINKdebugVCL_Win32"}},
    {"two false, each told",
     {Option(u"LinkDebugVcl", false), Option(u"Optimize", false), Option(u"LinkDebugVclRelease", false)},
     2,
     {u"LinkDebugVcl", u"LinkDebugVclRelease"}},
    {"names without the fragment are not read",
     {Option(u"DCC_Optimize", false), Option(u"LinkDebugVc", false)},
     0,
     {}},
    {"no options", {}, 0, {}},
    {"empty", {Option(u"LinkDebugVcl", Variant())}, 1, {u"LinkDebugVcl"}},
    {"null", {Option(u"LinkDebugVcl", Variant::Null())}, 1, {u"LinkDebugVcl"}},
    {"zero", {Option(u"LinkDebugVcl", int64_t{0})}, 1, {u"LinkDebugVcl"}},
    {"one", {Option(u"LinkDebugVcl", int64_t{1})}, 0, {u"LinkDebugVcl"}},
    {"minus one", {Option(u"LinkDebugVcl", int64_t{-1})}, 0, {u"LinkDebugVcl"}},
    {"a fraction", {Option(u"LinkDebugVcl", 0.5)}, 0, {u"LinkDebugVcl"}},
    {"zero as a floating value", {Option(u"LinkDebugVcl", 0.0)}, 1, {u"LinkDebugVcl"}},
    {"the text true", {Option(u"LinkDebugVcl", u"tRUE")}, 0, {u"LinkDebugVcl"}},
    {"the text false", {Option(u"LinkDebugVcl", u"False")}, 1, {u"LinkDebugVcl"}},
    {"another text", {Option(u"LinkDebugVcl", u"yes")}, 1, {u"LinkDebugVcl"}},
    {"an empty text", {Option(u"LinkDebugVcl", u"")}, 1, {u"LinkDebugVcl"}},
};

TEST_F(ProjectChecks, EachDebugDCUsOptionThatIsNotOnIsTold) {
  OpenUnit();
  for (const TOptionCase& c : OptionCases) {
    // The first group decides which project is active, so the group of the previous case has to go
    // before a new one is added.
    ide->Modules().Clear();
    ide->Messages().Clear();
    const ComPtr<TProjectOptions> options = OpenProjectWithOptions(c.Options);
    CheckDebugDCUs();
    EXPECT_EQ(MessageTexts(), std::vector<String>(c.Messages, DebugDCUsMessage)) << c.What;
    // The values are asked for under the names as listed and in that order. A name that does not
    // match must not be read at all.
    EXPECT_EQ(options->ValueRequests(), c.Read) << c.What;
  }
}

TEST_F(ProjectChecks, MessagesPointAtTheCursorOfTheCurrentUnitsFirstView) {
  OpenProject(WithoutLogging);
  ComPtr<TEditBuffer> unit = OpenUnit();
  unit->SetTopView(unit->AddView());
  unit->SetCursor({1, 3});  // the top view's cursor is not the one that counts
  CheckCodeSiteLoggingUnit();
  CheckDebugDCUs();
  CheckLibraryPath();
  ASSERT_EQ(MessageTexts(),
            (std::vector<String>{CodeSiteLoggingMessage, DebugDCUsMessage, LibraryPathMessage}));
  for (const auto& message : ide->Messages().ToolMessages()) {
    EXPECT_EQ(message.FileName, UnitFile);
    EXPECT_EQ(message.Prefix, u"Tracepin");
    EXPECT_EQ(message.Line, 42);
    EXPECT_EQ(message.Column, 7);
    EXPECT_EQ(message.Parent, nullptr);
  }
  // Each message brings the view up once, so three messages make three showings.
  EXPECT_EQ(ide->Messages().ShowCount(), 3);
}

TEST_F(ProjectChecks, AMessageWithoutAPlaceIsStillPosted) {
  // Without a current module the message has no file name and stands at 0, 0. A module without a
  // source editor, further below, still gives its file name but no position.
  PostIDEMessage(u"no module");
  ComPtr<TModule> form(new TModule(u"C:\\Src\\Form1.dfm"));
  form->AddFileEditor(ComPtr<IOTAEditor>(new TFormEditor(u"C:\\Src\\Form1.dfm")));
  ide->Modules().AddModule(form);
  ide->Modules().SetCurrentModule(form);
  PostIDEMessage(u"no source editor");
  ASSERT_EQ(ide->Messages().ToolMessages().size(), 2u);
  const auto& noModule = ide->Messages().ToolMessages()[0];
  EXPECT_EQ(noModule.FileName, u"");
  EXPECT_EQ(noModule.Line, 0);
  EXPECT_EQ(noModule.Column, 0);
  const auto& noEditor = ide->Messages().ToolMessages()[1];
  EXPECT_EQ(noEditor.FileName, u"C:\\Src\\Form1.dfm");
  EXPECT_EQ(noEditor.Line, 0);
  EXPECT_EQ(noEditor.Column, 0);
  EXPECT_EQ(ide->Messages().ShowCount(), 2);
}

TEST_F(ProjectChecks, WithoutTheirServicesMessagesAreDroppedQuietly) {
  OpenUnit();
  ide->Object().Withdraw(IOTAModuleServices::IID);
  PostIDEMessage(u"lost");
  // Put back so that the next message fails for one reason alone, the missing message services.
  ide->Object().Offer(ComPtr<IOTAModuleServices>(&ide->Modules()));
  ide->Object().Withdraw(IOTAMessageServices::IID);
  PostIDEMessage(u"lost");
  bindings.BindServices({});
  PostIDEMessage(u"lost");
  EXPECT_TRUE(ide->Messages().ToolMessages().empty());
  EXPECT_EQ(ide->Messages().ShowCount(), 0);
}

TEST_F(ProjectChecks, TheProjectLookupsFailTheCastWithoutModuleServicesAndFindNothingWithoutServices) {
  // Hides the fixture's member of the same name. The project is in no module list, and the lookups
  // below do not get far enough for that to matter.
  const ComPtr<IOTAProject> project(new TProject(u"C:\\Src\\P.dproj", nullptr));
  ide->Object().Withdraw(IOTAModuleServices::IID);
  // With services that lack the module services the cast throws. With no services at all, as bound
  // further below, the lookups return null instead.
  EXPECT_THROW(FindProjectGroup(), EIntfCastError);
  EXPECT_THROW(FindProjectModule(project), EIntfCastError);
  bindings.BindServices({});
  EXPECT_FALSE(FindProjectGroup());
  EXPECT_FALSE(FindProjectModule(project));
}

// The message view as the command drives it: each message and each showing, in order.
class TMessageViewLog : public TInterfaced<IOTAMessageServices> {
 public:
  // Notes the text and nothing else. Together with the showings in the same list this gives the
  // order of posting and showing, which separate counts could not.
  void AddToolMessage(const String&, const String& MessageStr, const String&, int32_t, int32_t, Pointer,
                      Pointer&) override {
    Events.push_back(MessageStr);
  }
  void ShowMessageView(const ComPtr<IOTAMessageGroup>& Group) override {
    Events.push_back(Group ? u"shown with a group" : u"shown");
  }
  std::vector<String> Events;
};

TEST_F(ProjectChecks, TheCommandPostsEachFindingAndShowsTheViewEveryTime) {
  ComPtr<TMessageViewLog> view(new TMessageViewLog());
  ide->Object().Offer<IOTAMessageServices>(view);
  OpenProject(WithoutLogging);
  OpenUnit("x\n  FName := 1;\n")->SetCursor({4, 2});
  Click();
  const std::vector<String> oneRun = {CodeSiteLoggingMessage, u"shown", DebugDCUsMessage, u"shown",
                                      LibraryPathMessage,     u"shown"};
  EXPECT_EQ(view->Events, oneRun);
  Click();
  std::vector<String> twoRuns = oneRun;
  twoRuns.insert(twoRuns.end(), oneRun.begin(), oneRun.end());
  EXPECT_EQ(view->Events, twoRuns);
  EXPECT_EQ(ide->Debugger().Breakpoints().size(), 1u) << "the line holds one breakpoint, set by each click";
}

TEST_F(ProjectChecks, EachCheckRunsOnlyWithItsMemberOfTheCheckSet) {
  OpenProject(WithoutLogging);
  const struct {
    uint8_t Checks;
    std::vector<String> Messages;
  } cases[] = {
      {0, {}},
      {1, {CodeSiteLoggingMessage}},
      {2, {DebugDCUsMessage}},
      {4, {LibraryPathMessage}},
      {5, {CodeSiteLoggingMessage, LibraryPathMessage}},
  };
  // The values are sums of bits: 1, 2 and 4 select one check each, and 5 is 1 + 4, the first and
  // the third. 0 shows that none runs by itself.
  for (const auto& c : cases) {
    wizard.reset();  // it saves its settings as it goes, so store the next ones after it
    StoreChecks(c.Checks);
    ide->Messages().Clear();
    OpenUnit("  FName;")->SetCursor({3, 1});
    Click();
    EXPECT_EQ(MessageTexts(), c.Messages) << int{c.Checks};
  }
}

// Offers the module services to the first query only: the command reads its text with them,
// and the checks after it find them gone.
class TModuleServicesOnce : public TInterfaced<IBorlandIDEServices> {
 public:
  explicit TModuleServicesOnce(ComPtr<IBorlandIDEServices> Services) : services_(std::move(Services)) {}
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {
    // The count is raised after the comparison, so the first query sees 0 and goes through, and
    // later ones are refused. Queries for other interfaces do not count.
    if (iid == IOTAModuleServices::IID && moduleQueries_++ > 0) {
      *obj = nullptr;
      return E_NOINTERFACE;
    }
    // These two are answered with this object itself. Passing them on would hand out the wrapped
    // services, and later queries would go past the count.
    if (iid == IBorlandIDEServices::IID || iid == IInterface::IID)
      return TInterfaced::QueryInterface(iid, obj);
    return services_->QueryInterface(iid, obj);
  }

 private:
  ComPtr<IBorlandIDEServices> services_;
  int moduleQueries_ = 0;
};

TEST_F(ProjectChecks, ACheckThatCannotReachTheModulesEndsTheCommandWithTheBreakpointComplete) {
  StoreChecks(63);  // every check and the dialog
  OpenProject(WithoutLogging);
  OpenUnit("  FName;")->SetCursor({3, 1});
  // The argument is built before the binding changes, so the wrapper holds the host's services and
  // not itself.
  bindings.BindServices(ComPtr<IBorlandIDEServices>(new TModuleServicesOnce(BorlandIDEServices)));
  EXPECT_THROW(Click(), EIntfCastError);
  // The breakpoint was set and filled in before the checks ran. The exception ends the command at
  // the first check, before the edit dialog that 63 also asks for, so the edit count stays 0.
  ASSERT_EQ(ide->Debugger().Breakpoints().size(), 1u);
  TBreakpoint& breakpoint = *ide->Debugger().Breakpoints()[0];
  EXPECT_EQ(breakpoint.EvalExpression(), u"CodeSite.Send('FName', FName)");
  EXPECT_TRUE(breakpoint.LogResult());
  EXPECT_TRUE(breakpoint.DoBreak());
  EXPECT_EQ(breakpoint.EditCount(), 0);
  EXPECT_TRUE(ide->Messages().ToolMessages().empty());
}

// The host's side: a project opens into the module list as the IDE's does.
TEST_F(ProjectChecks, AProjectOpensAsGroupProjectAndUnitsSharingTheEditorsBuffers) {
  const String userFile = FileNameOf(Write("Notes.pas", "unit Notes;"));
  // Opened before the project that lists it as a unit. The project must then use this module and
  // must not close it later.
  ide->Open(userFile);
  TProjectData data = ProjectData(WithoutLogging, {{u"DCC_DebugDCUs", true}, {u"DCC_Define", u"DEBUG;"}});
  data.Units = {{u"Main.pas", Write("Main.pas", "unit Main;"), u"frmMain"},
                {u"Gone.pas", folder / "Gone.pas", u""},
                {u"Notes.pas", folder / "Notes.pas", u""}};
  project = std::make_unique<TOpenProject>(*ide, data);

  idehost::TModuleServices& modules = ide->Modules();
  // The group, the project, Main.pas and the file the user had open. Gone.pas has no file and is
  // listed among the missing units instead.
  ASSERT_EQ(modules.GetModuleCount(), 4);
  EXPECT_EQ(modules.GetModule(0), ComPtr<IOTAModule>(project->Group()));
  EXPECT_EQ(modules.GetModule(1), ComPtr<IOTAModule>(project->Project()));
  EXPECT_EQ(modules.GetModule(2)->GetFileName(), FileNameOf(folder / "Main.pas"));
  EXPECT_EQ(modules.GetModule(3)->GetFileName(), userFile);  // stays the one the user opened
  EXPECT_EQ(modules.CurrentModule()->GetFileName(), userFile);
  EXPECT_EQ(project->Group()->ActiveProject(), ComPtr<IOTAProject>(project->Project()));
  EXPECT_EQ(project->Project()->GetFileName(), FileNameOf(folder / "P.dproj"));
  EXPECT_EQ(ModuleSourceEditor(modules.GetModule(1)), ComPtr<IOTASourceEditor>(project->MainSource()));
  EXPECT_EQ(ReadEditorText(ModuleSourceEditor(modules.GetModule(2))), u"unit Main;");
  // The form name given for the unit adds a second editor, for the .dfm file next to its source.
  EXPECT_EQ(modules.GetModule(2)->GetModuleFileEditor(1)->GetFileName(), FileNameOf(folder / "Main.dfm"));
  ASSERT_EQ(project->MissingUnits().size(), 1u);
  EXPECT_EQ(project->MissingUnits()[0].Include, u"Gone.pas");
  EXPECT_TRUE(project->IsUnit(modules.GetModule(3)));

  const ComPtr<IOTAProjectOptions> options = project->Project()->ProjectOptions();
  const TOTAOptionNameArray names = options->GetOptionNames();
  ASSERT_EQ(names.size(), 2u);
  // The debug DCU setting of the project data is reported under the name that the check looks for.
  // The other option keeps its own name.
  EXPECT_EQ(names[0].Name, u"LinkDebugVcl");
  EXPECT_EQ(names[0].Kind, TTypeKind::tkEnumeration);
  EXPECT_EQ(names[1].Kind, TTypeKind::tkUString);
  EXPECT_EQ(options->Values(u"linkdebugvcl"), Variant(true));
  EXPECT_EQ(options->Values(u"DCC_Define"), Variant(u"DEBUG;"));
  // An unknown name gives an empty variant and no exception.
  EXPECT_TRUE(options->Values(u"Unknown").IsEmpty());

  // An open of the main source shows the project's module and buffer.
  ComPtr<TEditBuffer> source = ide->Open(FileNameOf(folder / "P.dpr"));
  EXPECT_EQ(source, project->MainSource());
  EXPECT_EQ(modules.CurrentModule(), ComPtr<IOTAModule>(project->Project()));
  EXPECT_EQ(modules.GetModuleCount(), 4);
  source->TypeText(u"{ edited }");

  // Closing leaves what the user opened, the typed text included.
  project.reset();
  // The group, the project module and Main.pas are gone. The main source stays because it was
  // opened by hand above, now as a module of its own.
  ASSERT_EQ(modules.GetModuleCount(), 2);
  EXPECT_EQ(modules.GetModule(0)->GetFileName(), FileNameOf(folder / "P.dpr"));
  EXPECT_EQ(modules.GetModule(1)->GetFileName(), userFile);
  EXPECT_EQ(modules.CurrentModule(), modules.GetModule(0));
  EXPECT_EQ(ModuleSourceEditor(modules.GetModule(0)), ComPtr<IOTASourceEditor>(source));
  EXPECT_EQ(source->Text().substr(0, 10), "{ edited }");
  EXPECT_FALSE(ide->FindBuffer(FileNameOf(folder / "Main.pas")));

  // Reopened, the project shows that buffer again.
  project = std::make_unique<TOpenProject>(*ide, ProjectData(WithoutLogging));
  // ProjectData has just written the file anew, and still the project shows the buffer that was
  // open, with the typed text.
  EXPECT_EQ(project->MainSource(), source);
  // The group, the project and Notes.pas: the main source's own module has been replaced by the
  // project's.
  EXPECT_EQ(modules.GetModuleCount(), 3);
  EXPECT_EQ(modules.CurrentModule(), ComPtr<IOTAModule>(project->Project()));
}

TEST_F(ProjectChecks, AProjectWhoseMainSourceCannotBeReadOpensNothing) {
  TProjectData data = ProjectData(WithoutLogging);
  // ProjectData has written the file, so it is taken away again to make the open fail.
  fs::remove(data.MainSource);
  EXPECT_THROW(std::make_unique<TOpenProject>(*ide, data), EFOpenError);
  fs::create_directory(data.MainSource);  // a folder opens as a stream, but is no source
  EXPECT_THROW(std::make_unique<TOpenProject>(*ide, data), EFOpenError);
  // Both attempts failed in the constructor, and neither may leave a group or a project in the
  // list.
  EXPECT_EQ(ide->Modules().GetModuleCount(), 0);
}

TEST_F(ProjectChecks, AProjectWhoseUnitFailsToOpenLeavesOnlyTheUsersFiles) {
  const String userFile = FileNameOf(Write("Notes.pas", "unit Notes;"));
  ide->Open(userFile);
  TProjectData data = ProjectData(WithoutLogging);
  // A unit with no path fails with the file system's error, which is no read error.
  data.Units = {{u"Main.pas", Write("Main.pas", "unit Main;"), u"frmMain"},
                {u"Notes.pas", folder / "Notes.pas", u""},
                {u"", fs::path(), u""}};
  // The third unit fails after the main source and Main.pas have been opened, so the constructor
  // has to close them again. Notes.pas was open before and must stay.
  EXPECT_THROW(std::make_unique<TOpenProject>(*ide, data), std::exception);

  idehost::TModuleServices& modules = ide->Modules();
  ASSERT_EQ(modules.GetModuleCount(), 1);
  EXPECT_EQ(modules.GetModule(0)->GetFileName(), userFile);
  EXPECT_EQ(modules.CurrentModule(), modules.GetModule(0));
  EXPECT_FALSE(ide->FindBuffer(FileNameOf(folder / "Main.pas")));
  EXPECT_FALSE(ide->FindBuffer(FileNameOf(data.MainSource)));
}

}  // namespace
