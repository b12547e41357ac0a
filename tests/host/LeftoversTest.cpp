// The leftovers report: what the plug-in leaves once its wizard is released, named at
// shut-down, and nothing at all after runs that clean up.
#include <gtest/gtest.h>

#include <sstream>

#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"
#include "platformhost/CurrentUserHive.h"
#include "platformhost/LiveObjects.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/RegistryHive.h"
#include "tests/support/PlatformSupport.h"
#include "tests/support/TempFiles.h"

namespace {

using idehost::TIDEHost;

// idehost in-process with the plug-in library, driven by script lines.
class THostRun {
 public:
  THostRun() : ide_(out_, Settings(), status_), runner_(out_, status_) {
    ide_.DefineCommands(runner_);
    ide_.Start();
  }
  ~THostRun() {
    ide_.Shutdown();
    RemoveHiveFile(registryFile_);
  }

  void Run(const std::string& script) {
    std::istringstream input(script);
    runner_.Run(input, "test");
    // Every line was understood: none refused as "test:LINE: why". (Leftovers fail the run.)
    EXPECT_EQ(("\n" + out_.str()).find("\ntest:"), std::string::npos) << out_.str();
  }
  TIDEHost& IDE() { return ide_; }
  // The report's lines, without "leftover ".
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> lines;
    std::istringstream output(out_.str());
    for (std::string line; std::getline(output, line);)
      if (line.starts_with("leftover ")) lines.push_back(line.substr(9));
    return lines;
  }
  int TracepinItems() const {
    int count = 0;
    const TMenuItem& items = *ide_.EditWindow()->Popup().Items();
    for (int i = 0; i < items.Count(); ++i) count += items.Items(i)->Name() == u"miTRPNTracepin";
    return count;
  }

 private:
  idehost::THostSettings Settings() const {
    idehost::THostSettings settings;
    settings.Experts = {TRACEPIN_PLUGIN_PATH};
    settings.RegistryFile = registryFile_;
    return settings;
  }

  const std::string registryFile_ = UniqueTempPath("registry.reg");
  std::ostringstream out_;
  idehost::TRunStatus status_;
  TIDEHost ide_;
  idehost::TScriptRunner runner_;
};

// The wait spans one interval of the menu timer. Without it the item would not be in the popup yet
// and the click would find nothing.
const std::string OpenAndClick = "open " TRACEPIN_SOURCE_DIR
                                 "/examples/Greeter/GreeterMain.pas\n"
                                 "wait 1000\ncursor 34 4\nclick Trace&pin\n";

// The pair holds the case's name, which becomes the test's suffix, and the script to run before
// the shut-down.
class CleanRun : public testing::TestWithParam<std::pair<const char*, std::string>> {};

TEST_P(CleanRun, LeavesNothingBehind) {
  // Counts are taken before the host exists and compared after its destructor, so they need not be
  // zero, only unchanged.
  const size_t timers = LiveTimerCount();
  const size_t bitmaps = LiveBitmapCount();
  const size_t keys = OpenRegistryKeyCount();
  {
    THostRun host;
    host.Run(GetParam().second + "shutdown\n");
    EXPECT_TRUE(host.Leftovers().empty()) << testing::PrintToString(host.Leftovers());
    EXPECT_FALSE(host.IDE().Status().Failed());
  }
  EXPECT_EQ(OpenRegistryKeyCount(), keys);
  EXPECT_EQ(LiveTimerCount(), timers);
  EXPECT_EQ(LiveBitmapCount(), bitmaps);
}

// The empty script shuts down before the item was ever installed. After the restarts the wait is
// needed again, since a new wizard starts a new timer.
INSTANTIATE_TEST_SUITE_P(
    Leftovers, CleanRun,
    testing::Values(std::pair("NoEditorWindow", std::string()), std::pair("Click", OpenAndClick),
                    std::pair("OptionsAcceptedAndCancelled",
                              OpenAndClick + "options\ncheck 5 on\nok\noptions\ncheck 0 off\ncancel\n"),
                    std::pair("Restarts", OpenAndClick + "restart-plugins\nrestart-plugins\nwait 1000\n" +
                                              "click Trace&pin\n")),
    [](const auto& info) { return std::string(info.param.first); });

TEST(Leftovers, AWizardTheIDEStillHoldsIsNamedWithAllItKeeps) {
  THostRun host;
  host.Run(OpenAndClick + "hold-wizards\nshutdown\n");
  // The held reference keeps the wizard from being destroyed, so nothing its release would undo
  // has been undone. The order of the lines is checked too.
  EXPECT_EQ(host.Leftovers(), (std::vector<std::string>{"object TTRPNWizard", "object TTRPNPluginOptions",
                                                        "object TTRPNIDEOptionsHandler", "page Tracepin",
                                                        "about Tracepin 1.1  for RAD Studio 10.2",
                                                        "menu-item miTRPNTracepin", "timers 1"}));
  // A leftover also makes the host's status a failure, whereas the clean runs expect success.
  EXPECT_TRUE(host.IDE().Status().Failed());
  // Released after the report, while its code was still there: the shut-down went on.
  EXPECT_EQ(host.TracepinItems(), 0);
  EXPECT_TRUE(host.IDE().Services().AboutBox().Entries().empty());
}

// Resources taken after the start and never given back count against the plug-ins; bitmaps
// handed to the IDE's About box are the IDE's.
TEST(Leftovers, OpenResourcesAreCountedFromTheStart) {
  // The host has to start first, because what is open before its start is not held against the
  // plug-ins.
  THostRun host;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WideText(u"Software"), 0, KEY_READ, &key), ERROR_SUCCESS);
  auto* timer = new TTimer(nullptr);
  // Two bitmaps are created but one is expected in the report: this one stays with the test, while
  // the next goes to the About box. That entry is still named as "about Other".
  const HBITMAP kept = CreateBitmapFromImage({1, 1, 24, {0}});
  host.IDE().Services().AboutBox().AddPluginInfo(u"Other", u"", CreateBitmapFromImage({1, 1, 24, {0}}), false,
                                               u"", u"", 0);
  host.Run("shutdown\n");
  std::vector<std::string> expected = {"about Other", "timers 1", "registry-keys 1"};
  // Where bitmaps cannot be counted, the report has no line for them.
  if (BitmapsAreCounted()) expected.push_back("bitmaps 1");
  EXPECT_EQ(host.Leftovers(), expected);
  RegCloseKey(key);
  delete timer;
  DeleteObject(kept);
}

TEST(Leftovers, RestartsKeepOneOfEverything) {
  THostRun host;
  host.Run(OpenAndClick);
  size_t objectsAfterFirst = 0;
  for (int restart = 1; restart <= 4; ++restart) {
    SCOPED_TRACE("restart " + std::to_string(restart));
    host.Run("restart-plugins\nwait 1000\n");
    EXPECT_EQ(host.TracepinItems(), 1);
    EXPECT_EQ(host.IDE().Services().AboutBox().Entries().size(), 1u);
    if (restart == 1) objectsAfterFirst = LiveInterfacedObjectCount();
    EXPECT_EQ(LiveInterfacedObjectCount(), objectsAfterFirst);
  }
  host.Run("cursor 35 9\nclick Trace&pin\nshutdown\n");  // FCount, a line of its own
  EXPECT_EQ(host.IDE().Services().Debugger().Breakpoints().size(), 2u);
  EXPECT_TRUE(host.Leftovers().empty()) << testing::PrintToString(host.Leftovers());
}

}  // namespace
