// The plug-in's shell: the wizard's start-up and shut-down, the menu item's installation
// by the timer, and the library's entry point and export table.
#include <elf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/EditWindow.h"
#include "host/EditorHost.h"
#include "host/PluginLoader.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ActnPopup.h"
#include "platform/win32/RegistryHive.h"
#include "source/Tracepin.AboutBox.h"
#include "source/Tracepin.PluginOptions.h"
#include "source/Tracepin.Wizard.h"

using idehost::TEditorHost;
using idehost::TEditWindow;

namespace {

// Records what reaches the IDE's error handler.
class TErrorLog : public TObject {
 public:
  // Flattens the exception to "ClassName: Message", so a test can check the class by comparing the
  // start of the string.
  void Handle(TObject*, const Exception& error) { errors.push_back(error.ClassName() + u": " + error.Message()); }
  std::vector<String> errors;
};

// Each test gets its own hive, error log, IDE and wizard pointer. The wizard is not started in
// SetUp, so a test can open its windows before or after it.
class WizardShell : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentUserHive(&hive);
    Application->SetOnException(TExceptionEvent(&log, &TErrorLog::Handle));
  }
  void TearDown() override {
    // The wizard has to go while the hive is still bound, because its release saves the settings
    // and raises when the registry cannot be reached.
    wizard.reset();
    Application->SetOnException({});
    SetCurrentUserHive(nullptr);
  }

  void StartWizard() { wizard = ComPtr<IOTAWizard>(new TTRPNWizard()); }
  // Counts the popup's own items by name. A component that the popup owns but that was never
  // inserted into its items does not count.
  static int TracepinItems(const TPopupMenu& popup) {
    int count = 0;
    for (int i = 0; i < popup.Items()->Count(); ++i)
      if (popup.Items()->Items(i)->Name() == MenuItemName) ++count;
    return count;
  }

  TRegistryHive hive;
  TErrorLog log;
  TEditorHost ide;
  ComPtr<IOTAWizard> wizard;
};

TEST_F(WizardShell, ItemArrivesAtTheFirstTickAfterTheEditorWindowOpens) {
  StartWizard();
  // Three ticks pass without a window, and the timer has to keep running through them for the item
  // to arrive later.
  Application->AdvanceTime(3000);  // start-up without an editor window: nothing happens
  TEditWindow window;
  const int ownItems = window.Popup().Items()->Count();
  // The last tick fell at 3000 ms, so the next is due at 4000. This stops at 3999, one millisecond
  // short of it.
  Application->AdvanceTime(999);
  EXPECT_EQ(TracepinItems(window.Popup()), 0);
  Application->AdvanceTime(1);
  ASSERT_EQ(TracepinItems(window.Popup()), 1);
  // The new item is appended, so the count taken before it came is its index.
  TMenuItem* item = window.Popup().Items()->Items(ownItems);
  EXPECT_EQ(item->Caption(), u"Trace&pin");
  // An added image takes the next free index, so this holds only as long as the window's popup
  // starts with as many images as items.
  EXPECT_EQ(item->ImageIndex(), ownItems);  // the bitmap joined the popup's images
  EXPECT_EQ(item->Owner(), &window.Popup());
  Application->AdvanceTime(10000);
  EXPECT_EQ(TracepinItems(window.Popup()), 1);
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(WizardShell, OnlyTheFirstEditorWindowGetsTheItem) {
  TEditWindow first, second;
  StartWizard();
  Application->AdvanceTime(1000);
  EXPECT_EQ(TracepinItems(first.Popup()), 1);
  EXPECT_EQ(TracepinItems(second.Popup()), 0);
}

TEST_F(WizardShell, NamesAndClassNamesMatchInAnyLetterCase) {
  // The form is given this metaclass by address, so it must outlive the form, which static storage
  // ensures.
  static const TMetaClass lowerCaseWindow{u"teditwindow", TForm::StaticClass(), nullptr};
  TForm window(nullptr, &lowerCaseWindow);
  // The form owns the popup. That lets the search through the form's components find it and leaves
  // nothing to delete here.
  auto* popup = new TPopupActionBar(&window);
  popup->SetName(u"EDITORLOCALMENU");
  StartWizard();
  Application->AdvanceTime(1000);
  EXPECT_EQ(TracepinItems(*popup), 1);
  EXPECT_EQ(popup->Items()->Items(0)->ImageIndex(), -1);  // a popup without images gets none
}

TEST_F(WizardShell, APopupOfAnotherClassIsPassedOverAndTheTimerStops) {
  TForm window(nullptr, TEditWindow::EditWindowClass());
  // The name matches but the class is the base of TPopupActionBar, and the search accepts only the
  // wanted class or one derived from it.
  auto* plainPopup = new TPopupMenu(&window);
  plainPopup->SetName(u"EditorLocalMenu");
  StartWizard();
  Application->AdvanceTime(1000);
  EXPECT_EQ(TracepinItems(*plainPopup), 0);
  // A popup that turns up later is never looked for again.
  plainPopup->SetName(u"Other");
  // This popup can take the name only because the plain one has just given it up: an owner refuses
  // two components of the same name.
  auto* popup = new TPopupActionBar(&window);
  popup->SetName(u"EditorLocalMenu");
  Application->AdvanceTime(5000);
  EXPECT_EQ(TracepinItems(*popup), 0);
}

TEST_F(WizardShell, AFailureWhileTheItemIsBuiltIsReportedOnceAndLeavesNoOrphan) {
  TEditWindow window;
  // Owned by the popup but never added to its items, the squatter only occupies the name. Naming
  // the wizard's own item then raises an EComponentError.
  auto* squatter = new TMenuItem(&window.Popup());
  squatter->SetName(MenuItemName);
  const int components = window.Popup().ComponentCount();
  const int items = window.Popup().Items()->Count();
  StartWizard();
  // Five intervals pass but one error is logged, so the failed attempt must also have ended the
  // timer's attempts.
  Application->AdvanceTime(5000);
  ASSERT_EQ(log.errors.size(), 1u);
  // The log holds "ClassName: Message", and "EComponentError" is 15 characters long.
  EXPECT_EQ(log.errors[0].substr(0, 15), u"EComponentError");
  // The two counts catch different remains: a half-built item still owned by the popup, and one
  // already inserted into the menu.
  EXPECT_EQ(window.Popup().ComponentCount(), components);
  EXPECT_EQ(window.Popup().Items()->Count(), items);
}

TEST_F(WizardShell, ReleaseTakesTheItemOutSoNoClickReachesTheGoneWizard) {
  TEditWindow window;
  StartWizard();
  Application->AdvanceTime(1000);
  ASSERT_EQ(TracepinItems(window.Popup()), 1);
  // Taken while the wizard lives. Its timer object still counts after the item is installed and
  // goes only with the wizard, hence one fewer below.
  const size_t timers = LiveTimerCount();
  wizard.reset();
  EXPECT_EQ(TracepinItems(window.Popup()), 0);
  // Looks among the components the popup owns, so an item taken off the menu but not freed would
  // still be found.
  EXPECT_EQ(window.Popup().FindComponent(MenuItemName), nullptr);
  EXPECT_EQ(LiveTimerCount(), timers - 1);
}

TEST_F(WizardShell, ShutDownBeforeAnyEditorWindowStillSavesAndRemovesItsEntries) {
  const size_t timers = LiveTimerCount();
  StartWizard();
  EXPECT_EQ(LiveTimerCount(), timers + 1);
  ASSERT_EQ(ide.AboutBox().Entries().size(), 1u);
  // Starting loads the settings without creating the key, so its presence after the release shows
  // that the release wrote it.
  EXPECT_EQ(hive.FindKey(u"Software\\Corvane\\Tracepin\\Setup"), nullptr);
  wizard.reset();
  EXPECT_NE(hive.FindKey(u"Software\\Corvane\\Tracepin\\Setup"), nullptr);
  EXPECT_TRUE(ide.AboutBox().Entries().empty());
  EXPECT_EQ(AboutBoxIndex, -1);
  EXPECT_EQ(LiveTimerCount(), timers);
}

TEST_F(WizardShell, AFailedSaveAtShutDownReachesWhoeverReleasedTheWizard) {
  StartWizard();
  SetCurrentUserHive(nullptr);  // every registry call now fails
  // Detach gives up the reference without releasing it. The test can then make the last release
  // itself and catch the exception, which must not escape from a smart pointer's destructor.
  IOTAWizard* raw = wizard.Detach();
  EXPECT_THROW(raw->_Release(), Exception);
  SetCurrentUserHive(&hive);
}

TEST_F(WizardShell, WizardGivesItsFixedAnswers) {
  StartWizard();
  EXPECT_EQ(wizard->GetIDString(), u"Corvane Labs.Voskel.Tracepin");
  EXPECT_EQ(wizard->GetName(), u"Tracepin");
  EXPECT_EQ(wizard->GetState(), TWizardState{TWizardStateE::wsEnabled});
  // IOTAWizard derives from IOTANotifier, so asking for the base interface must yield the same
  // pointer as the cast.
  EXPECT_EQ(Supports<IOTANotifier>(wizard).get(), static_cast<IOTANotifier*>(wizard.get()));
}

// The entry point, through the built library as the IDE loads it.
TEST(EntryPoint, RegistersTheWizardAndTellsWhetherServicesWereGiven) {
  TRegistryHive hive;
  SetCurrentUserHive(&hive);
  for (bool withServices : {true, false}) {
    TEditorHost ide;
    // Declared after the IDE, the loader is destroyed before it, so the plug-in goes while its
    // host still exists.
    idehost::TPluginLoader loader;
    idehost::TLoadedPlugin& plugin = loader.Load(TRACEPIN_PLUGIN_PATH, withServices ? BorlandIDEServices.get() : nullptr);
    // Only the entry result depends on the services. The wizard is registered in both passes.
    EXPECT_EQ(plugin.EntryResult, withServices);
    EXPECT_EQ(plugin.Wizards.size(), 1u);
    EXPECT_EQ(plugin.Wizards[0]->GetName(), u"Tracepin");
  }
  SetCurrentUserHive(nullptr);
}

TEST(EntryPoint, ALibraryWithoutTheEntryPointIsAClearError) {
  idehost::TPluginLoader loader;
  EXPECT_THROW(loader.Load("/nonexistent/TracepinXE102.so", nullptr), idehost::EPluginLoadError);
  // This library exists and loads, so the failure comes from the entry point it lacks and not from
  // a missing file as above.
  EXPECT_THROW(loader.Load("libc.so.6", nullptr), idehost::EPluginLoadError);
}

// The defined symbols of a shared library's dynamic symbol table.
std::vector<std::string> ExportedSymbols(const std::string& path) {
  // Walks the file's bytes directly without loading the library. The casts require a 64-bit ELF
  // file in the machine's own byte order.
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
  std::vector<std::string> names;
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    // A symbol table's sh_link is the index of the section that holds its names, and st_name is an
    // offset into that section.
    const char* strings = bytes.data() + sections[sections[i].sh_link].sh_offset;
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
    // Undefined symbols are imports, and a zero st_name means no name, as in the table's reserved
    // first entry. Both are left out.
    for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k)
      if (symbols[k].st_shndx != SHN_UNDEF && symbols[k].st_name) names.emplace_back(strings + symbols[k].st_name);
  }
  return names;
}

TEST(EntryPoint, TheLibraryExportsOnlyTheEntryPoint) {
  // Comparing the whole list makes one additional exported symbol fail the test, as well as a
  // missing entry point.
  EXPECT_EQ(ExportedSymbols(TRACEPIN_PLUGIN_PATH), std::vector<std::string>{"INITWIZARD0001"});
}

}  // namespace
