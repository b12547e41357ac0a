// Faults in the IDE's calls and in the registry, proven harmless: the command is run with the
// n-th IDE call failing, for every n, and the plug-in is started and shut down over a registry
// that fails; afterwards the state is what the design promises and every reference is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "host/files/RegistryFile.h"
#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"
#include "platformhost/CurrentUserHive.h"
#include "platformhost/LiveObjects.h"
#include "platform/rtl/Registry.h"
#include "platform/win32/RegistryHive.h"
#include "source/Tracepin.PluginOptions.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/PlatformSupport.h"
#include "tests/support/TempFiles.h"

namespace {

namespace fs = std::filesystem;
using idehost::EInjectedFault;
using idehost::TFaultInjector;
using idehost::TIDEHost;

const fs::path SourceDir = TRACEPIN_SOURCE_DIR;
const fs::path GreeterUnit = SourceDir / "examples" / "Greeter" / "GreeterMain.pas";
const fs::path GreeterProject = SourceDir / "examples" / "Greeter" / "Greeter.dproj";
const fs::path GreeterSource = SourceDir / "examples" / "Greeter" / "Greeter.dpr";

// The host with the plug-in library loaded, and the unit open with the plug-in's item in the
// editor's menu. Checks, when given, are stored over what the hive file holds before the start;
// BeforeStart runs just before it.
class TPluginHost {
 public:
  TPluginHost(const std::string& registryFile, std::optional<uint8_t> checks, const std::string& project = {},
              const std::function<void()>& beforeStart = {})
      : ide_(out_, Settings(registryFile, project), status_) {
    if (checks) {
      TRegIniFile settings(TracepinRegistryKey);
      settings.WriteInteger(SetupSection, OptionsValue, *checks);
    }
    if (beforeStart) beforeStart();
    ide_.Start();
    ide_.OpenFile(GreeterUnit.string());
    Application->AdvanceTime(1000);
  }
  ~TPluginHost() { ide_.Shutdown(); }

  TIDEHost& IDE() { return ide_; }
  std::string Output() const { return out_.str(); }
  idehost::TEditBuffer& Unit() const { return *ide_.Services().TopBuffer(); }
  void Click() { ide_.EditWindow()->Popup().Items()->Find(u"Trace&pin")->Click(); }
  bool PluginRunning() {
    const auto& plugins = ide_.Plugins().Plugins();
    return !plugins.empty() && !plugins.front().Wizards.empty();
  }
  // Readers alive on the unit and on the project's main source.
  int32_t LiveReaders() const {
    const ComPtr<idehost::TEditBuffer> source =
        ide_.Services().FindBuffer(Utf8ToString(GreeterSource.string()));
    return Unit().LiveReaderCount() + (source ? source->LiveReaderCount() : 0);
  }

 private:
  static idehost::THostSettings Settings(const std::string& registryFile, const std::string& project) {
    idehost::THostSettings settings;
    settings.Experts = {TRACEPIN_PLUGIN_PATH};
    settings.RegistryFile = registryFile;
    settings.ProjectFile = project;
    return settings;
  }

  std::ostringstream out_;
  idehost::TRunStatus status_;
  TIDEHost ide_;
};

struct TBreakpointState {
  String Expression;
  bool LogResult;
  bool DoBreak;
  int32_t Edits;
  friend bool operator==(const TBreakpointState&, const TBreakpointState&) = default;
};

// What one click left in the IDE.
struct TClickOutcome {
  std::vector<std::string> Calls;
  bool Raised = false;  // EInjectedFault reached the click's caller
  std::vector<TBreakpointState> Breakpoints;
  std::vector<String> Messages;
  size_t Boxes = 0;
  size_t ObjectsLeft = 0;  // counted objects alive afterwards beyond those before, breakpoints gone
  int32_t ReadersLeft = 0;
};

// Without FailingCall the click goes to the IDE's services directly.
TClickOutcome ClickWithFault(TPluginHost& host, std::optional<int32_t> failingCall) {
  idehost::TServicesCore& services = host.IDE().Services();
  const size_t boxesBefore = services.MessageBoxes().size();
  const size_t objectsBefore = LiveInterfacedObjectCount();
  TClickOutcome outcome;
  std::optional<TFaultInjector> injector;
  if (failingCall) injector.emplace(host.IDE().Bindings(), *failingCall);
  try {
    host.Click();
  } catch (const EInjectedFault&) {
    outcome.Raised = true;
  }
  if (injector) outcome.Calls = injector->Calls();
  injector.reset();
  for (const auto& breakpoint : services.Debugger().Breakpoints())
    outcome.Breakpoints.push_back({breakpoint->EvalExpression(), breakpoint->LogResult(),
                                   breakpoint->DoBreak(), breakpoint->EditCount()});
  for (const auto& message : services.Messages().ToolMessages()) outcome.Messages.push_back(message.Text);
  outcome.Boxes = services.MessageBoxes().size() - boxesBefore;
  services.Debugger().Clear();
  services.Messages().Clear();
  outcome.ObjectsLeft = LiveInterfacedObjectCount() - objectsBefore;
  outcome.ReadersLeft = host.LiveReaders();
  return outcome;
}

size_t CountOf(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

// The breakpoint as the calls that completed before the fault left it: each property set
// before the fault as in the full run, the others as the IDE creates them.
TBreakpointState PartlySet(const TBreakpointState& full, const std::vector<std::string>& completed) {
  const auto done = [&](const char* setter) { return CountOf(completed, setter) > 0; };
  return {done("IOTABreakpoint.SetEvalExpression") ? full.Expression : String(),
          done("IOTABreakpoint.SetLogResult") ? full.LogResult : false,
          done("IOTABreakpoint.SetDoBreak") ? full.DoBreak : true,
          done("IOTABreakpoint.Edit") ? full.Edits : 0};
}

struct TSweepCase {
  const char* Name;
  uint8_t Checks;
  TOTAEditPos From;  // the cursor, or with To the selection's start
  std::optional<TOTAEditPos> To;
  bool Project;
  std::vector<std::string> CallsReached;  // on the full run's path, so the sweep covers them
};

class FaultSweep : public testing::TestWithParam<TSweepCase> {};

TEST_P(FaultSweep, EveryFailingIDECallStopsTheCommandAndLeavesNothingBehind) {
  const TSweepCase& c = GetParam();
  const std::string registryFile = UniqueTempPath("registry.reg");
  TPluginHost host(registryFile, c.Checks, c.Project ? GreeterProject.string() : std::string());
  if (c.To)
    host.Unit().SelectBlock(c.From, *c.To);
  else
    host.Unit().SetCursor(c.From);

  const TClickOutcome unwrapped = ClickWithFault(host, std::nullopt);
  const TClickOutcome full = ClickWithFault(host, 0);
  for (const std::string& call : c.CallsReached) EXPECT_GE(CountOf(full.Calls, call), 1u) << call;
  // Seen through the injector the IDE behaves as it does without.
  EXPECT_EQ(full.Breakpoints, unwrapped.Breakpoints);
  EXPECT_EQ(full.Messages, unwrapped.Messages);
  EXPECT_EQ(full.Boxes, unwrapped.Boxes);

  for (int32_t n = 1; n <= static_cast<int32_t>(full.Calls.size()) + 1; ++n) {
    SCOPED_TRACE("IDE call " + std::to_string(n) + " fails");
    const TClickOutcome outcome = ClickWithFault(host, n);
    if (n > static_cast<int32_t>(full.Calls.size())) {
      EXPECT_FALSE(outcome.Raised);
      EXPECT_EQ(outcome.Calls, full.Calls);
      EXPECT_EQ(outcome.Breakpoints, full.Breakpoints);
      EXPECT_EQ(outcome.Messages, full.Messages);
      continue;
    }
    const std::vector<std::string> completed(full.Calls.begin(), full.Calls.begin() + n - 1);
    EXPECT_TRUE(outcome.Raised);
    // The failing call is the last one: later checks and the dialog are skipped.
    EXPECT_EQ(outcome.Calls, std::vector<std::string>(full.Calls.begin(), full.Calls.begin() + n));
    if (CountOf(completed, "IOTADebuggerServices.NewSourceBreakpoint") == 1) {
      ASSERT_EQ(outcome.Breakpoints.size(), 1u);
      EXPECT_EQ(outcome.Breakpoints[0], PartlySet(full.Breakpoints.at(0), completed));
    } else {
      EXPECT_TRUE(outcome.Breakpoints.empty());
    }
    const size_t posted = CountOf(completed, "IOTAMessageServices.AddToolMessage");
    EXPECT_EQ(outcome.Messages, std::vector<String>(full.Messages.begin(), full.Messages.begin() + posted));
    EXPECT_EQ(outcome.Boxes, 0u) << "the warning box comes after the last IDE call";
    EXPECT_EQ(outcome.ObjectsLeft, 0u);
    EXPECT_EQ(outcome.ReadersLeft, 0);
  }

  // The plug-in goes on working after all those faults, and shuts down leaving nothing.
  const TClickOutcome after = ClickWithFault(host, 0);
  EXPECT_EQ(after.Breakpoints, full.Breakpoints);
  host.IDE().Shutdown();
  EXPECT_EQ(host.Output().find("leftover"), std::string::npos) << host.Output();
  RemoveHiveFile(registryFile);
}

const std::vector<std::string> CommandCore = {
    "IOTAEditorServices.TopView", "IOTAEditView.CursorPos", "IOTAEditorServices.TopBuffer",
    "IOTADebuggerServices.NewSourceBreakpoint", "IOTABreakpoint.SetDoBreak"};

// Cursor on the N of FName in "  FName := Edit1.Text;", a selection of "Edit1.Text", the digit of Edit1.
INSTANTIATE_TEST_SUITE_P(
    Command, FaultSweep,
    testing::Values(TSweepCase{"DefaultSet", 31, {4, 34}, std::nullopt, false, CommandCore},
                    // Both flags are set even where the set leaves them as a new breakpoint has them.
                    TSweepCase{"EmptySet",
                               0,
                               {4, 34},
                               std::nullopt,
                               false,
                               {"IOTABreakpoint.SetLogResult", "IOTABreakpoint.SetDoBreak"}},
                    TSweepCase{"EditDialogOn", 63, {4, 34}, std::nullopt, false, {"IOTABreakpoint.Edit"}},
                    TSweepCase{
                        "Selection", 63, {12, 34}, TOTAEditPos{22, 34}, false, {"IOTAEditReader.GetText"}},
                    TSweepCase{"NoIdentifier", 63, {16, 34}, std::nullopt, false, {"IOTAEditView.CursorPos"}},
                    TSweepCase{"ProjectOpen",
                               63,
                               {4, 34},
                               std::nullopt,
                               true,
                               {"IOTAProjectGroup.ActiveProject", "IOTAProject.ProjectOptions",
                                "IOTAProjectOptions.GetOptionNames", "IOTABreakpoint.Edit"}}),
    [](const testing::TestParamInfo<TSweepCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// The registry failing under the plug-in, and the hive file failing under the host

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class RegistryFaults : public testing::Test {
 protected:
  void TearDown() override {
    SetRegistryFailure({});
    RemoveHiveFile(file_);
  }

  // A first run that saves settings of the user's own: every check, a template of theirs.
  std::string StoreUserSettings() {
    TPluginHost host(file_, std::nullopt, {}, [] {
      TRegIniFile settings(TracepinRegistryKey);
      settings.WriteString(SetupSection, CodeSiteMsgValue, u"User.Log(%s)");
      settings.WriteInteger(SetupSection, OptionsValue, 63);
    });
    host.IDE().Shutdown();
    EXPECT_EQ(host.Output().find("error"), std::string::npos) << host.Output();
    return FileBytes(file_);
  }

  const std::string file_ = UniqueTempPath("registry.reg");
};

TEST_F(RegistryFaults, AFailingSaveAtShutDownReachesTheIDEAndLosesNoSetting) {
  if (!Win32StandIn) GTEST_SKIP() << "faults are injected into the stand-in's registry calls only";
  const std::string stored = StoreUserSettings();
  for (uint32_t skip = 0;; ++skip) {
    SCOPED_TRACE("writes that succeed first: " + std::to_string(skip));
    ASSERT_LT(skip, 20u) << "the save never got through";
    TPluginHost host(file_, std::nullopt);
    SetRegistryFailure({TRegistryCall::rcWrite}, skip);
    host.IDE().Shutdown();
    SetRegistryFailure({});
    EXPECT_EQ(OpenRegistryKeyCount(), 0u);
    EXPECT_EQ(FileBytes(file_), stored);
    const std::string output = host.Output();
    EXPECT_FALSE(Holds(output, "leftover")) << output;
    if (!Holds(output, "error ERegistryException: ")) {  // every write got through
      EXPECT_GT(skip, 0u) << "no fault reached the save";
      break;
    }
  }
}

TEST_F(RegistryFaults, AFailingLoadAtStartUpReachesTheIDEAndOverwritesNoSetting) {
  if (!Win32StandIn) GTEST_SKIP() << "faults are injected into the stand-in's registry calls only";
  const std::string stored = StoreUserSettings();
  for (const TRegistryCall failing : {TRegistryCall::rcRead, TRegistryCall::rcWrite}) {
    for (uint32_t skip = 0;; ++skip) {
      SCOPED_TRACE("failing " + std::string(failing == TRegistryCall::rcRead ? "reads" : "writes") +
                   " after " + std::to_string(skip));
      ASSERT_LT(skip, 20u) << "the load never got through";
      std::string output;
      bool running = false;
      {
        TPluginHost host(file_, std::nullopt, {}, [&] { SetRegistryFailure({failing}, skip); });
        SetRegistryFailure({});
        EXPECT_EQ(OpenRegistryKeyCount(), 0u);
        running = host.PluginRunning();
        EXPECT_EQ(host.IDE().Status().Failed(), !running);
        host.IDE().Shutdown();
        output = host.Output();
      }
      EXPECT_EQ(FileBytes(file_), stored) << "the stored settings were replaced";
      EXPECT_FALSE(Holds(output, "leftover")) << output;
      if (running) {
        EXPECT_GT(skip, 0u) << "no fault reached the load";
        break;
      }
      EXPECT_TRUE(Holds(output, "error ERegistryException: ")) << output;
    }
  }
}

TEST_F(RegistryFaults, ADamagedHiveIsNamedKeptAndNeverOverwritten) {
  const std::string stored = StoreUserSettings();
  const size_t lastLine = stored.rfind("\"Options\"");
  const struct {
    const char* Name;
    std::string Text;   // empty: the hive is a folder, which cannot be read
    String Expression;  // the command's, with what the host could read
  } cases[] = {
      {"malformed", stored + "garbage\n", u"User.Log(FName)"},
      {"truncated", stored.substr(0, lastLine + 5), u"User.Log(FName)"},
      {"unreadable", "", u"CodeSite.Send('FName', FName)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(file_);
    if (c.Text.empty())
      fs::create_directory(file_);
    else
      std::ofstream(file_, std::ios::binary) << c.Text;
    {
      TPluginHost host(file_, std::nullopt);
      host.Unit().SetCursor({4, 34});
      host.Click();
      ASSERT_EQ(host.IDE().Services().Debugger().Breakpoints().size(), 1u);
      EXPECT_EQ(host.IDE().Services().Debugger().Breakpoints()[0]->EvalExpression(), c.Expression);
      host.IDE().Shutdown();
      const std::string output = host.Output();
      EXPECT_TRUE(Holds(output, "registry " + file_ + ":")) << output;
      EXPECT_TRUE(Holds(output, "the file will not be written")) << output;
      EXPECT_TRUE(host.IDE().Status().Failed());
    }
    if (c.Text.empty())
      EXPECT_TRUE(fs::is_directory(file_));
    else
      EXPECT_EQ(FileBytes(file_), c.Text);
  }
}

// A key closed on a full disk: the save fails and says so, the old hive stays, and what was
// written is saved with the next save that gets through.
TEST_F(RegistryFaults, AFullDiskWhenAKeyIsClosedKeepsTheOldHiveAndTheChange) {
  if (!TFileSizeLimit::Available()) GTEST_SKIP() << "no limit on file sizes to fail a write with";
  const std::string stored = StoreUserSettings();
  TPluginHost host(file_, std::nullopt);
  {
    const TFileSizeLimit limit(64);
    TRegIniFile settings(TracepinRegistryKey);
    settings.WriteString(u"Later", u"Pending", u"kept");
  }
  EXPECT_TRUE(Holds(host.Output(), "error ERegistryFileError: Cannot write " + file_)) << host.Output();
  EXPECT_EQ(FileBytes(file_), stored);
  host.IDE().Shutdown();
  EXPECT_TRUE(Holds(FileBytes(file_), "\\Later]\n\"Pending\"=\"kept\"\n")) << FileBytes(file_);
}

// Writing past the file-size limit fails as a full disk does, also for root.
TEST_F(RegistryFaults, AFullDiskAtShutDownKeepsTheOldHiveAndSaysSo) {
  if (!TFileSizeLimit::Available()) GTEST_SKIP() << "no limit on file sizes to fail a write with";
  const std::string stored = StoreUserSettings();
  TPluginHost host(file_, 1);
  // Written through the predefined key, which no close saves: it waits for the shut-down.
  const BYTE pending[] = {'1', 0, 0, 0};
  ASSERT_EQ(RegSetValueExW(HKEY_CURRENT_USER, WideText(u"Pending"), 0, REG_SZ, pending, sizeof pending),
            ERROR_SUCCESS);
  {
    const TFileSizeLimit limit(64);
    host.IDE().Shutdown();
  }

  EXPECT_TRUE(Holds(host.Output(), "error ERegistryFileError: Cannot write " + file_)) << host.Output();
  EXPECT_TRUE(host.IDE().Status().Failed());
  EXPECT_EQ(FileBytes(file_), stored);
  for (const auto& entry : fs::directory_iterator(fs::path(file_).parent_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("." + fs::path(file_).filename().string()))
        << "temporary file left: " << entry.path();
}

}  // namespace
