// The plug-in's shell: the wizard's start-up and shut-down, the menu item's installation
// by the timer, and the library's entry point and export table.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/face/PluginLoader.h"
#include "host/services/ServicesCore.h"
#include "host/ui/EditWindow.h"
#include "platformhost/CurrentUserHive.h"
#include "platformhost/LiveObjects.h"
#include "platformhost/ProcessBindings.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ActnPopup.h"
#include "platform/win32/RegistryHive.h"
#include "source/Tracepin.AboutBox.h"
#include "source/Tracepin.PluginOptions.h"
#include "source/Tracepin.Wizard.h"
#include "tests/support/ErrorLog.h"
#include "tests/support/ExportedSymbols.h"

using idehost::TServicesCore;
using idehost::TEditWindow;

namespace {

// Records what reaches the IDE's error handler.
class WizardShell : public ::testing::Test {
 protected:
  // The wizard loads and saves its settings in the current user's registry, so the hive is bound
  // before a wizard exists.
  void SetUp() override {
    bindings.BindCurrentUserHive(&hive);
    bindings.BindExceptionHandler(TExceptionEvent(&log, &TErrorLog::Record));
  }
  // Releases the wizard while the hive, the log and the services still exist, since its shut-down
  // saves settings and calls the IDE.
  void TearDown() override { wizard.reset(); }

  void StartWizard() { wizard = ComPtr<IOTAWizard>(new TTRPNWizard()); }
  static int TracepinItems(const TPopupMenu& popup) {
    int count = 0;
    for (int i = 0; i < popup.Items()->Count(); ++i)
      if (popup.Items()->Items(i)->Name() == MenuItemName) ++count;
    return count;
  }

  TRegistryHive hive;
  TErrorLog log;
  TProcessBindings bindings;
  TServicesCore ide{bindings};
  ComPtr<IOTAWizard> wizard;
};

// The IDE's side of the wizard's start-up and shut-down, written into one log as it happens;
// the registry tells whether the settings were loaded or saved by then.
class TLifecycleLog {
 public:
  static bool KeyExists(const char16_t* Path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WideText(Path), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  void Add(std::string Event) { events.push_back(std::move(Event)); }
  std::vector<std::string> events;
};

class TLoggingSplash : public TInterfaced<IOTASplashScreenServices> {
 public:
  explicit TLoggingSplash(TLifecycleLog& Log) : log_(Log) {}
  void AddPluginBitmap(const String&, HBITMAP Bitmap, bool, const String&, const String&) override {
    DeleteObject(Bitmap);
    log_.Add("splash");
  }

 private:
  TLifecycleLog& log_;
};

class TLoggingAboutBox : public TInterfaced<IOTAAboutBoxServices> {
 public:
  explicit TLoggingAboutBox(TLifecycleLog& Log) : log_(Log) {}
  int32_t AddPluginInfo(const String&, const String&, HBITMAP Image, bool, const String&, const String&,
                        int32_t) override {
    DeleteObject(Image);
    log_.Add("about");
    // An index of 0 is valid: the wizard must still remove its entry at shut-down, so 0 must not
    // be taken for "none", which is -1.
    return 0;
  }
  void RemovePluginInfo(int32_t) override { log_.Add("remove about"); }

 private:
  TLifecycleLog& log_;
};

class TLoggingOptionsPages : public TInterfaced<INTAEnvironmentOptionsServices> {
 public:
  explicit TLoggingOptionsPages(TLifecycleLog& Log) : log_(Log) {}
  // Holds the page while it is registered, as the IDE does.
  void RegisterAddInOptions(const ComPtr<INTAAddInOptions>& Page) override {
    page_ = Page;
    // The hive starts without this key, so finding it shows that the settings were loaded before
    // the page was registered.
    log_.Add(TLifecycleLog::KeyExists(u"Software\\Corvane\\Tracepin") ? "page, settings loaded" : "page");
  }
  void UnregisterAddInOptions(const ComPtr<INTAAddInOptions>&) override {
    page_.reset();
    // The Setup key is first written when the settings are saved, so it tells whether the save
    // came before the page's removal.
    log_.Add(TLifecycleLog::KeyExists(u"Software\\Corvane\\Tracepin\\Setup") ? "remove page, settings saved"
                                                                             : "remove page");
  }

 private:
  TLifecycleLog& log_;
  ComPtr<INTAAddInOptions> page_;
};

// Shut-down undoes the registrations in reverse: the options page goes first, the About entry
// last. The wizard is released inside the test because the services hold a reference to lifecycle,
// a local that is gone by TearDown.
TEST_F(WizardShell, StartUpAndShutDownCallTheIDEInTheirOrder) {
  TLifecycleLog lifecycle;
  bindings.BindSplashScreenServices(ComPtr<IOTASplashScreenServices>(new TLoggingSplash(lifecycle)));
  ide.Object().Offer<IOTAAboutBoxServices>(ComPtr<IOTAAboutBoxServices>(new TLoggingAboutBox(lifecycle)));
  ide.Object().Offer<INTAEnvironmentOptionsServices>(
      ComPtr<INTAEnvironmentOptionsServices>(new TLoggingOptionsPages(lifecycle)));
  StartWizard();
  EXPECT_EQ(lifecycle.events, (std::vector<std::string>{"splash", "about", "page, settings loaded"}));
  lifecycle.events.clear();
  wizard.reset();
  EXPECT_EQ(lifecycle.events, (std::vector<std::string>{"remove page, settings saved", "remove about"}));
}

// The timer ticks every 1000 ms from the wizard's start. Three ticks pass without a window, so the
// one at 4000 adds the item: it is absent at 3999 and there at 4000. The ten later seconds add no
// second one.
TEST_F(WizardShell, ItemArrivesAtTheFirstTickAfterTheEditorWindowOpens) {
  StartWizard();
  Application->AdvanceTime(3000);  // start-up without an editor window: nothing happens
  TEditWindow window;
  const int ownItems = window.Popup().Items()->Count();
  Application->AdvanceTime(999);
  EXPECT_EQ(TracepinItems(window.Popup()), 0);
  Application->AdvanceTime(1);
  ASSERT_EQ(TracepinItems(window.Popup()), 1);
  TMenuItem* item = window.Popup().Items()->Items(ownItems);
  EXPECT_EQ(item->Caption(), u"Trace&pin");
  EXPECT_EQ(item->ImageIndex(), ownItems);  // the bitmap joined the popup's images
  EXPECT_EQ(item->Owner(), &window.Popup());
  // The 16 x 16 picture, lime masked out: its corner shows through, its red cross does not.
  const TImageList& images = *window.Popup().Images();
  EXPECT_EQ(images.Count(), ownItems + 1);
  EXPECT_TRUE(images.IsTransparent(ownItems, 0, 0));
  // TColor keeps red in its lowest byte, so 0x0000DC is a red of 220 with no green or blue. One
  // opaque pixel of that colour is enough.
  bool opaqueRed = false;
  for (int32_t y = 0; y < images.Height(); ++y)
    for (int32_t x = 0; x < images.Width(); ++x)
      opaqueRed |= !images.IsTransparent(ownItems, x, y) && images.Pixel(ownItems, x, y) == TColor{0x0000DC};
  EXPECT_TRUE(opaqueRed);
  Application->AdvanceTime(10000);
  EXPECT_EQ(TracepinItems(window.Popup()), 1);
  EXPECT_TRUE(log.texts.empty());
}

TEST_F(WizardShell, OnlyTheFirstEditorWindowGetsTheItem) {
  TEditWindow first, second;
  StartWizard();
  Application->AdvanceTime(1000);
  EXPECT_EQ(TracepinItems(first.Popup()), 1);
  EXPECT_EQ(TracepinItems(second.Popup()), 0);
}

TEST_F(WizardShell, NamesAndClassNamesMatchInAnyLetterCase) {
  static const TMetaClass lowerCaseWindow{u"teditwindow", TForm::StaticClass(), nullptr};
  TForm window(nullptr, &lowerCaseWindow);
  auto* popup = new TPopupActionBar(&window);
  popup->SetName(u"EDITORLOCALMENU");
  StartWizard();
  Application->AdvanceTime(1000);
  EXPECT_EQ(TracepinItems(*popup), 1);
  EXPECT_EQ(popup->Items()->Items(0)->ImageIndex(), -1);  // a popup without images gets none
}

// A missing window lets the timer go on, but an editor window without a suitable popup ends the
// search at that tick.
TEST_F(WizardShell, APopupOfAnotherClassIsPassedOverAndTheTimerStops) {
  TForm window(nullptr, TEditWindow::EditWindowClass());
  auto* plainPopup = new TPopupMenu(&window);
  plainPopup->SetName(u"EditorLocalMenu");
  StartWizard();
  Application->AdvanceTime(1000);
  EXPECT_EQ(TracepinItems(*plainPopup), 0);
  // A popup that turns up later is never looked for again.
  plainPopup->SetName(u"Other");
  auto* popup = new TPopupActionBar(&window);
  popup->SetName(u"EditorLocalMenu");
  Application->AdvanceTime(5000);
  EXPECT_EQ(TracepinItems(*popup), 0);
}

TEST_F(WizardShell, AFailureWhileTheItemIsBuiltIsReportedOnceAndLeavesNoOrphan) {
  TEditWindow window;
  // The squatter belongs to the popup but is not in its item list. It holds the name the wizard
  // gives its own item, so naming that item raises EComponentError.
  auto* squatter = new TMenuItem(&window.Popup());
  squatter->SetName(MenuItemName);
  const int components = window.Popup().ComponentCount();
  const int items = window.Popup().Items()->Count();
  StartWizard();
  // Five ticks pass, yet one error is logged: the timer does not try again after a failure. The
  // unchanged counts below show that the half-built item was freed.
  Application->AdvanceTime(5000);
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(log.texts[0].substr(0, 15), u"EComponentError");
  EXPECT_EQ(window.Popup().ComponentCount(), components);
  EXPECT_EQ(window.Popup().Items()->Count(), items);
}

TEST_F(WizardShell, APictureThatCannotBeAddedIsReportedAndTheItemComesWithoutIt) {
  TEditWindow window;
  window.Popup().Images()->SetWidth(32);  // larger than the 16 x 16 picture
  // Counted after the width is set, so an effect of that change on the list is not taken for the
  // wizard's.
  const int images = window.Popup().Images()->Count();
  StartWizard();
  Application->AdvanceTime(5000);
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(log.texts[0].substr(0, 17), u"EInvalidOperation");
  ASSERT_EQ(TracepinItems(window.Popup()), 1);
  EXPECT_EQ(window.Popup().Items()->Find(u"Trace&pin")->ImageIndex(), -1);
  EXPECT_EQ(window.Popup().Images()->Count(), images);
}

TEST_F(WizardShell, ReleaseTakesTheItemOutSoNoClickReachesTheGoneWizard) {
  TEditWindow window;
  StartWizard();
  Application->AdvanceTime(1000);
  ASSERT_EQ(TracepinItems(window.Popup()), 1);
  // The timer object outlives its work: the item is already in place, yet the count drops by one
  // when the wizard goes.
  const size_t timers = LiveTimerCount();
  wizard.reset();
  EXPECT_EQ(TracepinItems(window.Popup()), 0);
  // Being gone from the popup's components too means the item was destroyed, not just taken off
  // the menu.
  EXPECT_EQ(window.Popup().FindComponent(MenuItemName), nullptr);
  EXPECT_EQ(LiveTimerCount(), timers - 1);
}

TEST_F(WizardShell, ShutDownBeforeAnyEditorWindowStillSavesAndRemovesItsEntries) {
  const size_t timers = LiveTimerCount();
  StartWizard();
  EXPECT_EQ(LiveTimerCount(), timers + 1);
  ASSERT_EQ(ide.AboutBox().Entries().size(), 1u);
  // Start-up does not write the Setup key, so its presence after the release proves the save. The
  // hive is refreshed before each look to bring it level with the registry calls.
  RefreshCurrentUserHive();
  EXPECT_EQ(hive.FindKey(u"Software\\Corvane\\Tracepin\\Setup"), nullptr);
  wizard.reset();
  RefreshCurrentUserHive();
  EXPECT_NE(hive.FindKey(u"Software\\Corvane\\Tracepin\\Setup"), nullptr);
  EXPECT_TRUE(ide.AboutBox().Entries().empty());
  EXPECT_EQ(AboutBoxIndex, -1);
  EXPECT_EQ(LiveTimerCount(), timers);
}

TEST_F(WizardShell, AFailedSaveAtShutDownReachesWhoeverReleasedTheWizard) {
  StartWizard();
  bindings.BindCurrentUserHive(nullptr);  // every registry call now fails
  // Detach hands over the reference without releasing it, so the last _Release is called by hand
  // inside EXPECT_THROW. It also leaves wizard empty, so TearDown does not release the object
  // again.
  IOTAWizard* raw = wizard.Detach();
  EXPECT_THROW(raw->_Release(), Exception);
  bindings.BindCurrentUserHive(&hive);
}

// The library's entry point, linked in from the plug-in's units.
extern "C" bool WIZARD_STDCALL INITWIZARD0001(IBorlandIDEServices* Services, TWizardRegisterProc RegisterProc,
                                              TWizardTerminateProc& Terminate);

TEST_F(WizardShell, ARegistrationThatFailsPassesItsErrorOnThoughTheShutDownFailsToo) {
  if (!Win32StandIn) GTEST_SKIP() << "fails registry writes through the stand-in's switch";
  // While the first error is on its way out, the wizard is released and its save fails too. An
  // error that leaves a destructor during unwinding ends the program, so the second one must be
  // held back and the first let through.
  const TWizardRegisterProc failingRegistration = [](IOTAWizard*) -> bool {
    SetRegistryFailure({TRegistryCall::rcWrite});  // the wizard's shut-down cannot save
    throw Exception(u"registration refused");
  };
  TWizardTerminateProc terminate = nullptr;
  String raised;
  try {
    INITWIZARD0001(BorlandIDEServices.get(), failingRegistration, terminate);
  } catch (const Exception& error) {
    raised = error.Message();
  }
  SetRegistryFailure({});
  EXPECT_EQ(raised, u"registration refused");
}

// The entry point, through the built library as the IDE loads it.
TEST(EntryPoint, RegistersTheWizardAndTellsWhetherServicesWereGiven) {
  TRegistryHive hive;
  TProcessBindings bindings;
  bindings.BindCurrentUserHive(&hive);
  // The wizard is registered in both rounds; what differs is the entry result, which is false
  // without services. The loader is declared after ide and so goes first, while the services still
  // exist.
  for (bool withServices : {true, false}) {
    TServicesCore ide(bindings);
    idehost::TPluginLoader loader;
    idehost::TLoadedPlugin& plugin =
        loader.Load(TRACEPIN_PLUGIN_PATH, withServices ? BorlandIDEServices.get() : nullptr);
    EXPECT_EQ(plugin.EntryResult, withServices);
    EXPECT_EQ(plugin.Wizards.size(), 1u);
    EXPECT_EQ(plugin.Wizards[0]->GetName(), u"Tracepin");
  }
}

TEST(EntryPoint, ALibraryWithoutTheEntryPointIsAClearError) {
  idehost::TPluginLoader loader;
  EXPECT_THROW(loader.Load("/nonexistent/TracepinXE102.so", nullptr), idehost::EPluginLoadError);
  // The path above cannot be loaded at all; here a system library loads but lacks the entry point.
  EXPECT_THROW(loader.Load(Win32StandIn ? "libc.so.6" : "kernel32.dll", nullptr), idehost::EPluginLoadError);
}

TEST(EntryPoint, TheTerminationCallbackRunsBeforeItsLibraryIsUnloaded) {
  const String title = Application->Title();
  Application->SetTitle(u"IDE");
  idehost::TPluginLoader loader;
  EXPECT_TRUE(loader.Load(TERMINATING_PLUGIN_PATH, nullptr).Terminate);
  EXPECT_EQ(Application->Title(), u"IDE");
  // The callback's code lies in the library, so it must run before the unloading. The changed
  // title is the trace it leaves.
  loader.UnloadAll();
  EXPECT_EQ(Application->Title(), u"IDE (terminated)");
  Application->SetTitle(title);
}

TEST(EntryPoint, ALibraryIsEnteredOnceEvenUnderAnotherName) {
  TRegistryHive hive;
  TProcessBindings bindings;
  bindings.BindCurrentUserHive(&hive);
  {
    TServicesCore ide(bindings);
    idehost::TPluginLoader loader;
    loader.Load(TRACEPIN_PLUGIN_PATH, BorlandIDEServices.get());
    const std::filesystem::path plugin(TRACEPIN_PLUGIN_PATH);
    // Puts a "." into the path, as in /lib/./x.so for /lib/x.so: another string, the same file.
    // Comparing the path texts would let the library in twice.
    const std::string sameFile = (plugin.parent_path() / "." / plugin.filename()).string();
    EXPECT_THROW(loader.Load(sameFile, BorlandIDEServices.get()), idehost::EPluginLoadError);
    ASSERT_EQ(loader.Plugins().size(), 1u);
    EXPECT_EQ(loader.Plugins()[0].Wizards.size(), 1u);
  }
}

// Compares the whole list, so a further exported symbol fails the test just as a missing entry
// point does.
TEST(EntryPoint, TheLibraryExportsOnlyTheEntryPoint) {
  EXPECT_EQ(ExportedSymbols(TRACEPIN_PLUGIN_PATH), std::vector<std::string>{"INITWIZARD0001"});
}

}  // namespace
