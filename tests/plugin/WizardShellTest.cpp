// The plug-in's shell: the wizard's start-up and shut-down, the menu item's installation
// by the timer, and the library's entry point and export table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/ui/EditWindow.h"
#include "host/services/ServicesCore.h"
#include "host/process/PluginLoader.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ActnPopup.h"
#include "platform/win32/RegistryHive.h"
#include "source/Tracepin.AboutBox.h"
#include "source/Tracepin.PluginOptions.h"
#include "source/Tracepin.Wizard.h"
#include "tests/support/ErrorLog.h"

using idehost::TServicesCore;
using idehost::TEditWindow;

namespace {

// Records what reaches the IDE's error handler.
class WizardShell : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentUserHive(&hive);
    Application->SetOnException(TExceptionEvent(&log, &TErrorLog::Record));
  }
  void TearDown() override {
    wizard.reset();
    Application->SetOnException({});
    SetCurrentUserHive(nullptr);
  }

  void StartWizard() { wizard = ComPtr<IOTAWizard>(new TTRPNWizard()); }
  static int TracepinItems(const TPopupMenu& popup) {
    int count = 0;
    for (int i = 0; i < popup.Items()->Count(); ++i)
      if (popup.Items()->Items(i)->Name() == MenuItemName) ++count;
    return count;
  }

  TRegistryHive hive;
  TErrorLog log;
  TServicesCore ide;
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
    log_.Add(TLifecycleLog::KeyExists(u"Software\\Corvane\\Tracepin") ? "page, settings loaded" : "page");
  }
  void UnregisterAddInOptions(const ComPtr<INTAAddInOptions>&) override {
    page_.reset();
    log_.Add(TLifecycleLog::KeyExists(u"Software\\Corvane\\Tracepin\\Setup") ? "remove page, settings saved"
                                                                             : "remove page");
  }

 private:
  TLifecycleLog& log_;
  ComPtr<INTAAddInOptions> page_;
};

TEST_F(WizardShell, StartUpAndShutDownCallTheIDEInTheirOrder) {
  TLifecycleLog lifecycle;
  const ComPtr<IOTASplashScreenServices> savedSplash = SplashScreenServices;
  SplashScreenServices = ComPtr<IOTASplashScreenServices>(new TLoggingSplash(lifecycle));
  ide.Object().Offer<IOTAAboutBoxServices>(ComPtr<IOTAAboutBoxServices>(new TLoggingAboutBox(lifecycle)));
  ide.Object().Offer<INTAEnvironmentOptionsServices>(
      ComPtr<INTAEnvironmentOptionsServices>(new TLoggingOptionsPages(lifecycle)));
  StartWizard();
  EXPECT_EQ(lifecycle.events, (std::vector<std::string>{"splash", "about", "page, settings loaded"}));
  lifecycle.events.clear();
  wizard.reset();
  EXPECT_EQ(lifecycle.events, (std::vector<std::string>{"remove page, settings saved", "remove about"}));
  SplashScreenServices = savedSplash;
}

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
  auto* squatter = new TMenuItem(&window.Popup());
  squatter->SetName(MenuItemName);
  const int components = window.Popup().ComponentCount();
  const int items = window.Popup().Items()->Count();
  StartWizard();
  Application->AdvanceTime(5000);
  ASSERT_EQ(log.texts.size(), 1u);
  EXPECT_EQ(log.texts[0].substr(0, 15), u"EComponentError");
  EXPECT_EQ(window.Popup().ComponentCount(), components);
  EXPECT_EQ(window.Popup().Items()->Count(), items);
}

TEST_F(WizardShell, APictureThatCannotBeAddedIsReportedAndTheItemComesWithoutIt) {
  TEditWindow window;
  window.Popup().Images()->SetWidth(32);  // larger than the 16 x 16 picture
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
  const size_t timers = LiveTimerCount();
  wizard.reset();
  EXPECT_EQ(TracepinItems(window.Popup()), 0);
  EXPECT_EQ(window.Popup().FindComponent(MenuItemName), nullptr);
  EXPECT_EQ(LiveTimerCount(), timers - 1);
}

TEST_F(WizardShell, ShutDownBeforeAnyEditorWindowStillSavesAndRemovesItsEntries) {
  const size_t timers = LiveTimerCount();
  StartWizard();
  EXPECT_EQ(LiveTimerCount(), timers + 1);
  ASSERT_EQ(ide.AboutBox().Entries().size(), 1u);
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
  SetCurrentUserHive(nullptr);  // every registry call now fails
  IOTAWizard* raw = wizard.Detach();
  EXPECT_THROW(raw->_Release(), Exception);
  SetCurrentUserHive(&hive);
}

// The library's entry point, linked in from the plug-in's units.
extern "C" bool WIZARD_STDCALL INITWIZARD0001(IBorlandIDEServices* Services, TWizardRegisterProc RegisterProc,
                                              TWizardTerminateProc& Terminate);

TEST_F(WizardShell, ARegistrationThatFailsPassesItsErrorOnThoughTheShutDownFailsToo) {
  if (!Win32StandIn) GTEST_SKIP() << "fails registry writes through the stand-in's switch";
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
  SetCurrentUserHive(&hive);
  for (bool withServices : {true, false}) {
    TServicesCore ide;
    idehost::TPluginLoader loader;
    idehost::TLoadedPlugin& plugin =
        loader.Load(TRACEPIN_PLUGIN_PATH, withServices ? BorlandIDEServices.get() : nullptr);
    EXPECT_EQ(plugin.EntryResult, withServices);
    EXPECT_EQ(plugin.Wizards.size(), 1u);
    EXPECT_EQ(plugin.Wizards[0]->GetName(), u"Tracepin");
  }
  SetCurrentUserHive(nullptr);
}

TEST(EntryPoint, ALibraryWithoutTheEntryPointIsAClearError) {
  idehost::TPluginLoader loader;
  EXPECT_THROW(loader.Load("/nonexistent/TracepinXE102.so", nullptr), idehost::EPluginLoadError);
  EXPECT_THROW(loader.Load(Win32StandIn ? "libc.so.6" : "kernel32.dll", nullptr), idehost::EPluginLoadError);
}

TEST(EntryPoint, TheTerminationCallbackRunsBeforeItsLibraryIsUnloaded) {
  const String title = Application->Title();
  Application->SetTitle(u"IDE");
  idehost::TPluginLoader loader;
  EXPECT_TRUE(loader.Load(TERMINATING_PLUGIN_PATH, nullptr).Terminate);
  EXPECT_EQ(Application->Title(), u"IDE");
  loader.UnloadAll();
  EXPECT_EQ(Application->Title(), u"IDE (terminated)");
  Application->SetTitle(title);
}

TEST(EntryPoint, ALibraryIsEnteredOnceEvenUnderAnotherName) {
  TRegistryHive hive;
  SetCurrentUserHive(&hive);
  {
    TServicesCore ide;
    idehost::TPluginLoader loader;
    loader.Load(TRACEPIN_PLUGIN_PATH, BorlandIDEServices.get());
    const std::filesystem::path plugin(TRACEPIN_PLUGIN_PATH);
    const std::string sameFile = (plugin.parent_path() / "." / plugin.filename()).string();
    EXPECT_THROW(loader.Load(sameFile, BorlandIDEServices.get()), idehost::EPluginLoadError);
    ASSERT_EQ(loader.Plugins().size(), 1u);
    EXPECT_EQ(loader.Plugins()[0].Wizards.size(), 1u);
  }
  SetCurrentUserHive(nullptr);
}

// Little-endian fields of a binary file, zero past its end.
class TBinaryFile {
 public:
  explicit TBinaryFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  uint64_t At(uint64_t offset, int size) const {
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
      value = value << 8 | (offset + i < bytes_.size() ? static_cast<unsigned char>(bytes_[offset + i]) : 0);
    return value;
  }
  std::string Text(uint64_t offset) const {
    return offset < bytes_.size()
               ? std::string(bytes_.data() + offset, strnlen(bytes_.data() + offset, bytes_.size() - offset))
               : "";
  }
  bool StartsWith(std::string_view magic) const {
    return std::string_view(bytes_.data(), std::min(bytes_.size(), magic.size())) == magic;
  }

 private:
  std::vector<char> bytes_;
};

// The defined symbols of an ELF64 shared library's dynamic symbol table.
std::vector<std::string> ElfExports(const TBinaryFile& file) {
  constexpr uint64_t SHT_DYNSYM = 11, ShdrSize = 64, SymSize = 24;
  const uint64_t sections = file.At(40, 8);
  std::vector<std::string> names;
  for (uint64_t i = 0, count = file.At(60, 2); i < count; ++i) {
    const uint64_t section = sections + i * ShdrSize;
    if (file.At(section + 4, 4) != SHT_DYNSYM) continue;
    const uint64_t strings = file.At(sections + file.At(section + 40, 4) * ShdrSize + 24, 8);
    const uint64_t symbols = file.At(section + 24, 8), size = file.At(section + 32, 8);
    for (uint64_t symbol = symbols; symbol + SymSize <= symbols + size; symbol += SymSize) {
      const uint64_t name = file.At(symbol, 4), sectionIndex = file.At(symbol + 6, 2);
      if (sectionIndex != 0 && name) names.push_back(file.Text(strings + name));
    }
  }
  return names;
}

// The names in a PE library's export directory.
std::vector<std::string> PeExports(const TBinaryFile& file) {
  const uint64_t pe = file.At(0x3C, 4), optional = pe + 24;
  const bool pe32Plus = file.At(optional, 2) == 0x20B;
  const uint64_t exportRva = file.At(optional + (pe32Plus ? 112 : 96), 4);
  const uint64_t sectionTable = optional + file.At(pe + 20, 2), sectionCount = file.At(pe + 6, 2);
  const auto offsetOf = [&](uint64_t rva) -> uint64_t {
    for (uint64_t i = 0; i < sectionCount; ++i) {
      const uint64_t section = sectionTable + i * 40;
      const uint64_t start = file.At(section + 12, 4);
      const uint64_t size = std::max(file.At(section + 8, 4), file.At(section + 16, 4));
      if (rva >= start && rva < start + size) return rva - start + file.At(section + 20, 4);
    }
    return UINT64_MAX;
  };
  std::vector<std::string> names;
  if (exportRva == 0) return names;
  const uint64_t directory = offsetOf(exportRva);
  const uint64_t nameTable = offsetOf(file.At(directory + 32, 4));
  for (uint64_t i = 0, count = file.At(directory + 24, 4); i < count; ++i)
    names.push_back(file.Text(offsetOf(file.At(nameTable + i * 4, 4))));
  return names;
}

// What a library exports, read from its file: a Windows DLL's export directory, or an ELF
// library's dynamic symbols.
std::vector<std::string> ExportedSymbols(const std::string& path) {
  const TBinaryFile file(path);
  if (file.StartsWith("MZ")) return PeExports(file);
  if (file.StartsWith("\x7F"
                      "ELF"))
    return ElfExports(file);
  ADD_FAILURE() << path << " is neither a PE nor an ELF file";
  return {};
}

TEST(EntryPoint, TheLibraryExportsOnlyTheEntryPoint) {
  EXPECT_EQ(ExportedSymbols(TRACEPIN_PLUGIN_PATH), std::vector<std::string>{"INITWIZARD0001"});
}

}  // namespace
