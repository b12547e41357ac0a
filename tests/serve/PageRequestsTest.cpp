// The page's requests: the safety rules refuse a request before it changes anything, and a
// session recorded through the page replays as a script to the transcript it showed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"
#include "host/serve/PageRequests.h"
#include "host/serve/SessionRecord.h"
#include "tests/support/TempFiles.h"

namespace {

using idehost::TPageRequest;
using idehost::TPageResponse;

// Nothing shown here listens on this port. It serves to form the Host value that a request must
// carry.
constexpr int Port = 8123;
const std::string Token = "0123456789abcdef0123456789abcdef";
const std::string OwnHost = "127.0.0.1:" + std::to_string(Port);

// A working folder of the test's own holding the example unit, as idehost would be started
// in; what lies beside it is outside.
class TInWorkFolder {
 public:
  // previous_ is declared before folder_, so it holds the folder the process was in before the
  // change below. The tests declare this object ahead of their TServedHost, so the host is gone
  // before its working folder is.
  TInWorkFolder() : previous_(std::filesystem::current_path()), folder_(MakeTempFolder("work")) {
    std::filesystem::create_directories(folder_ / "examples/Greeter");
    // copy_file makes no folders of its own, so the target's folders have to exist by now.
    std::filesystem::copy_file(TRACEPIN_SOURCE_DIR "/examples/Greeter/GreeterMain.pas",
                               folder_ / "examples/Greeter/GreeterMain.pas");
    std::filesystem::current_path(folder_);
  }
  ~TInWorkFolder() {
    // The process leaves the folder before it is deleted; otherwise it would stand in a folder
    // that no longer exists, and current_path() would fail in the next test.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

idehost::THostSettings PluginSettings(const std::string& RegistryFile, const std::string& ProjectFile = {}) {
  idehost::THostSettings settings;
  settings.Experts = {TRACEPIN_PLUGIN_PATH};
  settings.RegistryFile = RegistryFile;
  settings.ProjectFile = ProjectFile;
  return settings;
}

// Carries the right Host and token, so a case made from it by changing one thing is refused for
// that thing alone.
TPageRequest Action(const std::string& Body, const std::string& Path = "/api/action") {
  return {"POST", Path, {}, {{"host", OwnHost}, {idehost::TokenHeader, Token}}, Body};
}

TPageRequest Read(const std::string& Path, std::map<std::string, std::string> Query = {}) {
  return {"GET", Path, std::move(Query), {{"host", OwnHost}, {idehost::TokenHeader, Token}}, {}};
}

// idehost in-process with the plug-in, served to a page that is this test.
class TServedHost {
 public:
  explicit TServedHost(const std::string& ProjectFile = {})
      : ide_(record_.Out(), PluginSettings(registryFile_, ProjectFile), status_), runner_(record_.Out(), status_),
        requests_(ide_, runner_, record_, Token, Port) {
    ide_.DefineCommands(runner_);
    ide_.Start();
  }
  ~TServedHost() {
    ide_.Services().SetModalAnswerer({});
    ide_.Shutdown();
    std::filesystem::remove(registryFile_);
  }

  TPageResponse Handle(const TPageRequest& Request) { return requests_.Handle(Request); }
  nlohmann::json Json(const TPageRequest& Request) {
    const TPageResponse response = Handle(Request);
    EXPECT_EQ(response.Status, 200) << response.Body;
    return nlohmann::json::parse(response.Body);
  }
  void Act(const std::string& Body) { Json(Action(Body)); }
  // Dialogs close as the page answers them: through the answer request.
  void AnswerDialogs(bool Ok) { AnswerDialogsWith(Ok ? R"({"ok":true})" : R"({"ok":false})"); }
  void AnswerDialogsWith(std::string Answer) {
    ide_.Services().SetModalAnswerer([this, Answer](const idehost::TModalEvent& event) {
      requests_.OpenModal(event);
      const nlohmann::json modal = Json(Read("/api/state"))["modal"];
      answeredWhileOpen_.push_back(modal);
      refusedWhileOpen_.push_back(Handle(Action(R"({"command":"wait","arguments":[10]})")).Status);
      nlohmann::json answer = nlohmann::json::parse(Answer);
      answer["id"] = modal["id"];
      Json(Action(answer.dump(), "/api/answer"));
      return requests_.TakeAnswer().value();
    });
  }

  idehost::TIDEHost& IDE() { return ide_; }
  idehost::TPageRequests& Requests() { return requests_; }
  idehost::TScriptRunner& Runner() { return runner_; }
  idehost::TSessionRecord& Record() { return record_; }
  std::vector<nlohmann::json> answeredWhileOpen_;
  std::vector<int> refusedWhileOpen_;

 private:
  const std::string registryFile_ = UniqueTempPath("served.reg");
  idehost::TSessionRecord record_;
  idehost::TRunStatus status_;
  idehost::TIDEHost ide_;
  idehost::TScriptRunner runner_;
  idehost::TPageRequests requests_;
};

// What idehost prints for Script, run as `idehost SCRIPT` runs it.
std::string Replay(const std::string& Script) {
  const std::string registryFile = UniqueTempPath("replay.reg");
  std::ostringstream out;
  {
    idehost::TRunStatus status;
    idehost::TIDEHost ide(out, PluginSettings(registryFile), status);
    idehost::TScriptRunner runner(out, status);
    ide.DefineCommands(runner);
    ide.Start();
    std::istringstream input(Script);
    runner.Run(input, idehost::SessionScriptName);
    ide.Shutdown();
  }
  std::filesystem::remove(registryFile);
  return out.str();
}

std::string OpenAction(const std::string& Path) {
  return nlohmann::json({{"command", "open"}, {"arguments", {Path}}}).dump();
}

const char* const OpenGreeter = R"({"command":"open","arguments":["examples/Greeter/GreeterMain.pas"]})";

struct TRefusalCase {
  const char* Name;
  TPageRequest Request;
  int Status;
};

// The request is taken by value, so the caller's stays as it was and these helpers can be nested.
// Header names are lower case here, as in Action.
TPageRequest Without(TPageRequest Request, const std::string& Header) {
  Request.Headers.erase(Header);
  return Request;
}

TPageRequest WithHeader(TPageRequest Request, const std::string& Header, const std::string& Value) {
  Request.Headers[Header] = Value;
  return Request;
}

TPageRequest WithQueryToken(TPageRequest Request) {
  Request.Query["token"] = Token;
  return Request;
}

TPageRequest WithMethod(TPageRequest Request, const std::string& Method) {
  Request.Method = Method;
  return Request;
}

TEST(PageRequests, RefusalsChangeNothing) {
  TInWorkFolder inWork;
  // A file outside both permitted folders, and a link below the working folder to it.
  const std::filesystem::path outside = UniqueTempPath("Outside.pas");
  std::ofstream(outside) << "unit Outside;\n";
  const std::filesystem::path link = "examples/" + outside.filename().string();
  std::filesystem::create_symlink(outside, link);
  std::filesystem::create_directory_symlink(outside.parent_path(), "linked");
  // Sparse, so the size is there without the bytes.
  std::ofstream("examples/Huge.pas").close();
  std::filesystem::resize_file("examples/Huge.pas", (uint64_t{256} << 20) + 1);
  const std::string anOpen = OpenGreeter;
  const TRefusalCase cases[] = {
      {"no token", Without(Action(anOpen), idehost::TokenHeader), 403},
      {"a wrong token", WithHeader(Action(anOpen), idehost::TokenHeader, std::string(32, '0')), 403},
      {"the token only in the address of an action", WithQueryToken(Without(Action(anOpen), idehost::TokenHeader)), 403},
      {"a foreign Host", WithHeader(Action(anOpen), "host", "attacker.example:" + std::to_string(Port)), 403},
      {"another name of this machine", WithHeader(Action(anOpen), "host", "localhost:" + std::to_string(Port)), 403},
      {"no Host", Without(Action(anOpen), "host"), 403},
      {"a read without the token", Without(Read("/api/transcript"), idehost::TokenHeader), 403},
      {"a path above the working folder", Action(OpenAction(outside.string())), 400},
      {"a path climbing out", Action(OpenAction("examples/../../" + outside.filename().string())), 400},
      {"a path that is no text", Action(R"({"command":"open","arguments":[7]})"), 400},
      {"no path", Action(R"({"command":"open","arguments":[""]})"), 400},
      {"a link out of the working folder", Action(OpenAction(link.string())), 400},
      {"a missing folder before a link out", Action(OpenAction("examples/missing/../" + link.filename().string())), 400},
      {"a link to a folder outside", Action(OpenAction("linked/" + outside.filename().string())), 400},
      {"a unit over the size limit", Action(R"({"command":"open","arguments":["examples/Huge.pas"]})"), 400},
      {"a body that is no JSON", Action(R"({"command":"open",)"), 400},
      {"a body that is no object", Action("[1,2]"), 400},
      {"an oversized body", Action(std::string(idehost::MaxRequestBodyBytes + 1, ' ')), 413},
      {"an unknown action", Action(R"({"command":"frobnicate"})"), 400},
      {"a command the page does not send", Action(R"({"command":"regedit","arguments":["K","N","V"]})"), 400},
      {"arguments that are no list", Action(R"({"command":"cursor","arguments":{"line":1,"col":1}})"), 400},
      {"too few arguments", Action(R"({"command":"cursor","arguments":[1]})"), 400},
      {"a wait longer than the page's", Action(R"({"command":"wait","arguments":[60001]})"), 400},
      {"a breakpoint there is not", Action(R"({"command":"delete-breakpoint","arguments":[1]})"), 400},
      {"a field of the wrong type", Action(R"({"command":"cursor","arguments":["34",4]})"), 400},
      {"a position out of range", Action(R"({"command":"cursor","arguments":[0,4]})"), 400},
      {"an answer with no dialog open", Action(R"({"ok":true})", "/api/answer"), 409},
      {"another method", WithMethod(Action(anOpen), "PUT"), 405},
      {"an unknown action path", Action(anOpen, "/api/run"), 404},
  };
  TServedHost host;
  const std::string transcript = host.Record().Transcript();
  for (const TRefusalCase& refusal : cases) {
    const TPageResponse response = host.Handle(refusal.Request);
    EXPECT_EQ(response.Status, refusal.Status) << refusal.Name << ": " << response.Body;
    EXPECT_TRUE(nlohmann::json::parse(response.Body).contains("error")) << refusal.Name;
  }
  EXPECT_TRUE(host.Record().Lines().empty());
  EXPECT_EQ(host.Record().Transcript(), transcript);
  EXPECT_TRUE(host.Json(Read("/api/state"))["files"].empty());
  // The same open with what the rules ask for runs, and a read may carry the token in its address.
  EXPECT_EQ(host.Handle(Action(anOpen)).Status, 200);
  EXPECT_EQ(host.Handle(WithQueryToken(Without(Read("/"), idehost::TokenHeader))).Status, 200);
  EXPECT_EQ(host.Record().Lines(), std::vector<std::string>{"open examples/Greeter/GreeterMain.pas"});
  std::filesystem::remove(outside);
}

// A position the page sends lies within the top file's text: typed at a line far below it,
// a character would first fill the text with every line between, gigabytes of them.
TEST(PageRequests, ThePagesPositionsLieWithinTheText) {
  TInWorkFolder inWork;
  TServedHost host;
  host.Act(OpenGreeter);  // 41 lines
  for (const char* body : {R"({"command":"cursor","arguments":[42,1]})",
                           R"({"command":"select","arguments":[1,1,2147483647,1]})",
                           R"({"command":"select","arguments":[2147483647,1,1,1]})"}) {
    const TPageResponse response = host.Handle(Action(body));
    EXPECT_EQ(response.Status, 400) << body;
    EXPECT_EQ(nlohmann::json::parse(response.Body)["error"], "LINE from the page must be at most 41") << body;
  }
  EXPECT_EQ(host.Record().Lines().size(), 1u);
  host.Act(R"({"command":"cursor","arguments":[41,32767]})");
  host.Act(R"({"command":"type","arguments":["x"]})");
  EXPECT_EQ(host.Json(Read("/api/state"))["files"][0]["lines"], 41);
}

// Whatever a text field holds, it is one argument of one recorded line: it reads back as
// sent, carries no second command, comment or line break, and the saved script replays to
// the transcript.
TEST(PageRequests, TextFieldsStayOneArgument) {
  TInWorkFolder inWork;
  const std::string texts[] = {
      "a\nshutdown # b", "x\rquit", "#quit", "x #y", "\" quit", "\\\" quit", "ends in \\",
      std::string("a\0quit", 6), "\\x41\\n", "\t\v\f\x7F", " blanks ", "a\xC2\x85quit" /* U+0085 */,
      "a\xE2\x80\xA8quit" /* U+2028 */, "\xEF\xBB\xBFquit" /* a byte order mark */, "Trace&pin quit"};
  const std::string expression = "Log(\"x\") # \\\n\"";
  std::string script, transcript;
  {
    TServedHost host;
    host.AnswerDialogsWith(nlohmann::json({{"ok", true}, {"expression", expression}, {"logResult", true}, {"break", false}}).dump());
    host.Act(OpenGreeter);
    host.Act(R"({"command":"click","arguments":["a\nshutdown # b"]})");
    EXPECT_FALSE(host.IDE().HasShutDown());
    EXPECT_EQ(host.Record().Lines().back(), R"(click "a\nshutdown # b")");
    host.Act(R"({"command":"type","arguments":["  \\q \"x\""]})");
    EXPECT_EQ(host.Record().Lines().back(), R"(type "  \\q \"x\"")");
    for (const std::string& text : texts)
      for (const char* name : {"type", "click"}) {
        const size_t before = host.Record().Lines().size();
        const nlohmann::json reply = host.Json(Action(nlohmann::json({{"command", name}, {"arguments", {text}}}).dump()));
        const idehost::TScriptLine line = idehost::ParseScriptLine(reply["line"], 1);
        ASSERT_EQ(line.Command, name) << reply["line"];
        EXPECT_EQ(line.Text, reply["line"]) << "nothing is left out as a comment";
        const idehost::TArguments read = host.Runner().Find(name)->Parse(line.Arguments);
        EXPECT_EQ(name == std::string("type") ? StringToUtf8(read.Text(0)) : read.Word(0), text) << reply["line"];
        EXPECT_EQ(host.Record().Lines().size(), before + 1);
      }
    host.Act(R"({"command":"toggle-breakpoint","arguments":[36]})");
    host.Act(R"({"command":"edit-breakpoint","arguments":[1]})");
    EXPECT_EQ(host.Json(Read("/api/breakpoints"))[0]["expression"], expression);
    host.Act(R"({"command":"quit"})");
    script = host.Record().ScriptText();
    transcript = host.Record().Transcript();
    EXPECT_EQ(static_cast<size_t>(std::count(script.begin(), script.end(), '\n')), host.Record().Lines().size());
  }
  EXPECT_EQ(Replay(script), transcript);
}

// A tab's answer may come after another tab's closed the box and the line raised the next:
// an answer names the box it answers, and only the breakpoint's dialog takes fields.
TEST(PageRequests, AnAnswerNamesTheDialogItAnswers) {
  TInWorkFolder inWork;
  TServedHost host;
  std::vector<int> refused;
  host.IDE().Services().SetModalAnswerer([&](const idehost::TModalEvent& Event) {
    host.Requests().OpenModal(Event);
    const int id = host.Json(Read("/api/state"))["modal"]["id"];
    const nlohmann::json answers[] = {
        {{"ok", false}},
        {{"ok", false}, {"id", id - 1}},
        {{"ok", false}, {"id", std::to_string(id)}},
        {{"ok", true}, {"id", id}, {"expression", "x"}, {"logResult", true}, {"break", true}},
    };
    for (const nlohmann::json& answer : answers) refused.push_back(host.Handle(Action(answer.dump(), "/api/answer")).Status);
    host.Json(Action(nlohmann::json({{"ok", false}, {"id", id}}).dump(), "/api/answer"));
    return host.Requests().TakeAnswer().value();
  });
  host.Act(OpenGreeter);
  host.Act(R"({"command":"wait","arguments":[1000]})");
  host.Act(R"({"command":"cursor","arguments":[34,16]})");  // a digit: the warning box
  host.Act(R"({"command":"click","arguments":["Trace&pin"]})");
  EXPECT_EQ(refused, (std::vector<int>{400, 409, 400, 400}));
  const std::vector<std::string> lines = host.Record().Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("answer"); }), 1);
  EXPECT_EQ(lines[lines.size() - 2], "answer cancel");
}

// Each command is declared once: help lists its declaration, and the page sends the commands
// declared for it, by their usage, and no other.
TEST(PageRequests, ThePageSendsTheCommandsDeclaredForIt) {
  TInWorkFolder inWork;
  TServedHost host;
  const std::string help = host.Runner().Help();
  size_t pageCommands = 0;
  for (const idehost::TCommand* command : host.Runner().Commands()) {
    EXPECT_NE(help.find("  " + command->HelpLine() + '\n'), std::string::npos) << command->Name();
    // One argument more than it has parameters: no line of its usage.
    const nlohmann::json action = {{"command", command->Name()},
                                   {"arguments", std::vector<int>(command->Parameters().size() + 1, 1)}};
    const TPageResponse response = host.Handle(Action(action.dump()));
    EXPECT_EQ(response.Status, 400) << command->Name();
    EXPECT_EQ(nlohmann::json::parse(response.Body)["error"],
              command->PageMaySend() ? "usage: " + command->Usage() : "the page does not send '" + command->Name() + "'");
    pageCommands += command->PageMaySend();
  }
  EXPECT_GT(pageCommands, 0u);
  EXPECT_TRUE(host.Record().Lines().empty());
}

// A fuzz finding: an answer naming what a request gave, when that is no UTF-8, could not be
// written as JSON.
TEST(PageRequests, TextThatIsNoUtf8IsAnsweredInJson) {
  TInWorkFolder inWork;
  TServedHost host;
  // The byte 0x80 cannot begin a UTF-8 character; the error text must show U+FFFD in its place.
  const TPageResponse response = host.Handle(Read("/api/lines", {{"file", "G\x80.pas"}}));
  EXPECT_EQ(response.Status, 400);
  EXPECT_EQ(nlohmann::json::parse(response.Body)["error"], "no open file is called 'G\uFFFD.pas'");
}

// The project's folder first, then the working folder; only what an open would take.
TEST(PageRequests, FileOpenListsTheUnitsThatOpen) {
  TInWorkFolder inWork;
  const std::filesystem::path project = MakeTempFolder("project");
  for (const char* file : {"Greeter.dpr", "Greeter.dproj", "GreeterMain.pas", "GreeterMain.dfm"})
    std::filesystem::copy_file(std::string(TRACEPIN_SOURCE_DIR "/examples/Greeter/") + file, project / file);
  for (const char* folder : {".git", "build"}) {
    std::filesystem::create_directory(folder);
    std::ofstream(std::string(folder) + "/Skipped.pas") << "unit Skipped;\n";
  }
  std::ofstream("notes.txt") << "no unit\n";
  std::ofstream("Another.pas") << "unit Another;\n";
  const std::filesystem::path outside = UniqueTempPath("Outside.pas");
  std::ofstream(outside) << "unit Outside;\n";
  std::filesystem::create_symlink(outside, "Link.pas");
  {
    TServedHost host((project / "Greeter.dproj").string());
    EXPECT_EQ(host.Json(Read("/api/files")),
              nlohmann::json({{"files",
                               {(project / "Greeter.dpr").string(), (project / "GreeterMain.pas").string(),
                                "Another.pas", "examples/Greeter/GreeterMain.pas"}},
                              {"truncated", false}}));
  }
  // A walk that stops at its limit says so.
  std::filesystem::create_directory("many");
  for (int i = 0; i < 2000; ++i) std::ofstream("many/U" + std::to_string(i) + ".pas") << "unit U;\n";
  TServedHost host;
  const nlohmann::json listed = host.Json(Read("/api/files"));
  EXPECT_EQ(listed["files"].size(), 2000u);
  EXPECT_EQ(listed["truncated"], true);
  std::filesystem::remove_all(project);
  std::filesystem::remove(outside);
}

// The IDE's own open, as the page's lines run it: within the size limit of units and, while
// confined, below the folders.
TEST(PageRequests, WhatALineOpensIsReadWithinItsLimits) {
  TInWorkFolder inWork;
  const std::filesystem::path outside = UniqueTempPath("Outside.pas");
  std::ofstream(outside) << "unit Outside;\n";
  std::filesystem::create_symlink(outside, "Link.pas");
  std::ofstream("Big.pas") << std::string(2000, ' ');
  const std::string registryFile = UniqueTempPath("limits.reg");
  idehost::THostSettings settings = PluginSettings(registryFile);
  settings.MaxUnitBytes = 1000;
  std::ostringstream out;
  {
    idehost::TRunStatus status;
    idehost::TIDEHost ide(out, settings, status);
    idehost::TScriptRunner runner(out, status);
    ide.DefineCommands(runner);
    ide.Start();
    ide.ConfineOpenedFiles({std::filesystem::current_path()});
    std::istringstream script("open Big.pas\nopen Link.pas\nopen examples/Greeter/GreeterMain.pas\n");
    runner.Run(script, "limits.script");
    EXPECT_EQ(ide.Services().OpenBuffers().size(), 1u);
    ide.Shutdown();
  }
  EXPECT_NE(out.str().find("error EFOpenError: Cannot open file \"Big.pas\". It is 2000 bytes, over the limit of 1000 bytes"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("error EFOpenError: Cannot open file \"Link.pas\". It lies outside the folders files are opened from"), std::string::npos) << out.str();
  std::filesystem::remove(registryFile);
  std::filesystem::remove(outside);
}

TEST(PageRequests, LinesAreReadOnlyAsFarAsAsked) {
  TInWorkFolder inWork;
  TServedHost host;
  host.Act(OpenGreeter);
  const nlohmann::json lines =
      host.Json(Read("/api/lines", {{"file", "examples/Greeter/GreeterMain.pas"}, {"from", "34"}, {"count", "2"}}));
  EXPECT_EQ(lines["from"], 34);
  EXPECT_EQ(lines["total"], 41);
  EXPECT_EQ(lines["lines"], nlohmann::json({"  FName := Edit1.Text;", "  Inc(FCount);"}));
  EXPECT_EQ(host.Handle(Read("/api/lines", {{"file", "examples/Greeter/Greeter.dpr"}})).Status, 400);
  const nlohmann::json last = host.Json(
      Read("/api/lines", {{"file", "examples/Greeter/GreeterMain.pas"}, {"from", "2147483647"}, {"count", "1000"}}));
  EXPECT_EQ(last["lines"], nlohmann::json::array());
}

TEST(PageRequests, AnActionsReplyCarriesWhatItChanged) {
  TInWorkFolder inWork;
  TServedHost host;
  host.Act(OpenGreeter);
  host.Act(R"({"command":"wait","arguments":[1000]})");
  const nlohmann::json selected = host.Json(Action(
      R"({"command":"select","arguments":[34,22,34,12],"view":{"from":33,"count":2}})"));
  EXPECT_EQ(selected["line"], "select 34 22 34 12");
  EXPECT_EQ(selected["state"]["cursor"], nlohmann::json({{"line", 34}, {"col", 12}}));
  EXPECT_EQ(selected["state"]["block"],
            nlohmann::json({{"fromLine", 34}, {"fromCol", 12}, {"toLine", 34}, {"toCol", 22}}));
  EXPECT_EQ(selected["lines"]["from"], 33);
  EXPECT_EQ(selected["lines"]["lines"], nlohmann::json({"begin", "  FName := Edit1.Text;"}));
  const nlohmann::json clicked = host.Json(Action(R"({"command":"click","arguments":["Trace&pin"]})"));
  ASSERT_EQ(clicked["state"]["breakpoints"].size(), 1u);
  EXPECT_EQ(clicked["state"]["breakpoints"][0]["expression"], "CodeSite.Send('Edit1.Text', Edit1.Text)");
  EXPECT_FALSE(clicked["state"]["messages"].empty());
  EXPECT_FALSE(clicked.contains("lines")) << "no view, no lines";
}

// The page shows the user what a line failed with: the reply carries the transcript's error
// records of that line and of no other.
TEST(PageRequests, AnActionsReplyCarriesTheErrorsItsLinePrinted) {
  TInWorkFolder inWork;
  std::filesystem::copy_file(TRACEPIN_SOURCE_DIR "/tests/data/Encoded/Kanji.pas", "Kanji.pas");
  TServedHost host;
  const struct {
    const char* Body;
    std::string Error;  // how the one record starts, or none
  } cases[] = {
      {R"({"command":"cursor","arguments":[1,1]})", "session.script:1: "},
      {R"({"command":"open","arguments":["Kanji.pas"]})", ""},
      {R"({"command":"save"})", "error EFCreateError: Cannot save \"Kanji.pas\""},
      {R"({"command":"wait","arguments":[10]})", ""},
  };
  for (const auto& step : cases) {
    const nlohmann::json errors = host.Json(Action(step.Body))["errors"];
    if (step.Error.empty()) {
      EXPECT_EQ(errors, nlohmann::json::array()) << step.Body;
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << step.Body << ' ' << host.Record().Transcript();
    EXPECT_TRUE(errors[0].get<std::string>().starts_with(step.Error)) << errors[0];
  }
}

TEST(PageRequests, ASessionReplaysToItsTranscript) {
  TInWorkFolder inWork;
  std::string script, transcript;
  {
    TServedHost host;
    host.AnswerDialogs(false);
    host.Act(OpenGreeter);
    host.Act(R"({"command":"wait","arguments":[500]})");
    host.Act(R"({"command":"wait","arguments":[500]})");
    host.Act(R"({"command":"cursor","arguments":[34,4]})");
    host.Act(R"({"command":"click","arguments":["Trace&pin"]})");
    host.Act(R"({"command":"cursor","arguments":[34,16]})");  // a digit: the warning box
    host.Act(R"({"command":"click","arguments":["Trace&pin"]})");
    host.Act(R"({"command":"options"})");
    host.Act(R"({"command":"check","arguments":[4,false]})");
    host.Act(R"({"command":"check","arguments":[5,true]})");  // the edit dialog after the next click
    const nlohmann::json options = host.Json(Read("/api/options"));
    for (const nlohmann::json& control : options["frame"]["controls"])
      if (control["kind"] == "list") {
        EXPECT_EQ(control["rows"][4]["checked"], false);
        EXPECT_EQ(control["rows"][5]["checked"], true);
      }
    host.Act(R"({"command":"template","arguments":["Log('%s', %s) \\x"]})");
    host.Act(R"({"command":"ok"})");
    host.Act(R"({"command":"select","arguments":[36,3,36,14]})");
    host.Act(R"({"command":"click","arguments":["Trace&pin"]})");
    host.Act(R"({"command":"quit"})");
    const nlohmann::json breakpoints = host.Json(Read("/api/breakpoints"));
    ASSERT_EQ(breakpoints.size(), 2u);
    EXPECT_EQ(breakpoints[1]["break"], false);
    EXPECT_EQ(breakpoints[1]["expression"], "Log('lblGreeting', lblGreeting) \\x");
    ASSERT_EQ(host.answeredWhileOpen_.size(), 2u);
    EXPECT_EQ(host.answeredWhileOpen_[0]["kind"], "warning");
  EXPECT_EQ(host.answeredWhileOpen_[0]["buttons"], nlohmann::json::array({"ok"}));
  EXPECT_NE(host.answeredWhileOpen_[0]["id"], host.answeredWhileOpen_[1]["id"]);
    EXPECT_EQ(host.answeredWhileOpen_[1]["kind"], "breakpoint");
    EXPECT_EQ(host.answeredWhileOpen_[1]["line"], 36);
    EXPECT_EQ(host.refusedWhileOpen_, (std::vector<int>{409, 409}));
    script = host.Record().ScriptText();
    transcript = host.Record().Transcript();
  }
  EXPECT_NE(script.find("wait 1000\ncursor 34 4\n"), std::string::npos) << script;
  EXPECT_NE(script.find("cursor 34 16\nanswer cancel\nclick Trace&pin\n"), std::string::npos) << script;
  EXPECT_NE(transcript.find("warning \""), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("answer cancel\n> click Trace&pin\ndialog breakpoint 2 closed cancel"), std::string::npos)
      << transcript;
  EXPECT_EQ(Replay(script), transcript);
}

// The page reads the options dialog from the feature that holds it: closed, open on its page
// with every registered page listed, and closed again once answered or once the IDE shut down.
TEST(PageRequests, TheOptionsReadFollowsTheDialog) {
  TInWorkFolder inWork;
  TServedHost host;
  const nlohmann::json closed = {{"open", false}};
  EXPECT_EQ(host.Json(Read("/api/options")), closed);
  host.Act(R"({"command":"options"})");
  const nlohmann::json open = host.Json(Read("/api/options"));
  EXPECT_EQ(open["open"], true);
  EXPECT_EQ(open["page"], "Tracepin");
  EXPECT_EQ(open["pages"], nlohmann::json::array({"Tracepin"}));
  EXPECT_EQ(host.Json(Read("/api/state"))["options"], true);
  host.Act(R"({"command":"cancel"})");
  EXPECT_EQ(host.Json(Read("/api/options")), closed);
  EXPECT_EQ(host.Json(Read("/api/state"))["options"], false);
  host.Act(R"({"command":"options"})");
  host.Act(R"({"command":"quit"})");
  EXPECT_EQ(host.Json(Read("/api/options")), closed);
}

// The editing actions and the breakpoint list's, with a dialog whose fields the page changed,
// replay from the saved script; the state tells the tab a buffer holds unsaved changes.
TEST(PageRequests, EditingAndBreakpointActionsReplay) {
  TInWorkFolder inWork;
  std::string script, transcript;
  {
    TServedHost host;
    host.AnswerDialogsWith(R"j({"ok":true,"expression":"Log(\"x\")","logResult":false,"break":false})j");
    host.Act(OpenGreeter);
    host.Act(R"({"command":"cursor","arguments":[34,3]})");
    host.Act(R"({"command":"type","arguments":["// x\r\n  "]})");
    host.Act(R"({"command":"backspace"})");
    host.Act(R"({"command":"toggle-breakpoint","arguments":[36]})");
    EXPECT_EQ(host.Json(Read("/api/state"))["files"][0]["modified"], true);
    host.Act(R"({"command":"edit-breakpoint","arguments":[1]})");
    host.Act(R"({"command":"enable-breakpoint","arguments":[1,false]})");
    host.Act(R"({"command":"save"})");
    EXPECT_EQ(host.Json(Read("/api/state"))["files"][0]["modified"], false);
    const nlohmann::json breakpoints = host.Json(Read("/api/breakpoints"));
    ASSERT_EQ(breakpoints.size(), 1u);
    EXPECT_EQ(breakpoints[0]["expression"], "Log(\"x\")");
    EXPECT_EQ(breakpoints[0]["enabled"], false);
    EXPECT_EQ(breakpoints[0]["break"], false);
    script = host.Record().ScriptText();
    transcript = host.Record().Transcript();
  }
  EXPECT_NE(script.find("answer ok \"Log(\\\"x\\\")\" off off\nedit-breakpoint 1\n"), std::string::npos) << script;
  EXPECT_EQ(Replay(script), transcript);
}

}  // namespace

// File > Shut down's save question is held for every tab until one answers: it names a
// modified file, stops the actions while it waits, and takes one answer of its buttons.
TEST(PageRequests, TheSaveQuestionWaitsForOneAnswer) {
  TInWorkFolder inWork;
  TServedHost host;
  host.Act(OpenGreeter);
  const auto question = [&](const std::string& Body) { return host.Handle(Action(Body, "/api/question")); };
  EXPECT_EQ(question(R"({"save":"examples/Greeter/GreeterMain.pas"})").Status, 400) << "not modified";
  host.Act(R"({"command":"type","arguments":["X"]})");
  const nlohmann::json asked =
      nlohmann::json::parse(question(R"({"save":"examples/Greeter/GreeterMain.pas"})").Body);
  const nlohmann::json shown = host.Json(Read("/api/state"))["question"];
  EXPECT_EQ(shown["id"], asked["asked"]);
  EXPECT_EQ(shown["text"], "Save changes to examples/Greeter/GreeterMain.pas?");
  EXPECT_EQ(question(R"({"save":"examples/Greeter/GreeterMain.pas"})").Status, 409) << "one at a time";
  EXPECT_EQ(host.Handle(Action(R"({"command":"save"})")).Status, 409) << "no action while it waits";
  const std::string id = asked["asked"].dump();
  EXPECT_EQ(question(R"({"id":)" + id + R"(,"choice":"ok"})").Status, 400) << "not one of its buttons";
  EXPECT_EQ(question(R"({"id":)" + id + R"(,"choice":"no"})").Status, 200);
  EXPECT_EQ(question(R"({"id":)" + id + R"(,"choice":"yes"})").Status, 409) << "another tab answered first";
  const nlohmann::json state = host.Json(Read("/api/state"));
  EXPECT_TRUE(state["question"].is_null());
  EXPECT_EQ(state["answered"], nlohmann::json({{"id", asked["asked"]}, {"choice", "no"}}));
  EXPECT_EQ(host.Record().ScriptText().find("question"), std::string::npos) << "the page's own, not a line";
}
