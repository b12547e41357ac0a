// What plug-ins leave behind once their wizards are released: counted objects of their own
// code still alive, registrations the IDE still holds for them, and platform resources they
// did not give back. idehost prints each as "leftover KIND DETAIL" at shut-down. The report
// only looks: each part of the IDE lets go of what it holds for the plug-ins itself.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <typeinfo>

#include "host/features/HostFeature.h"
#include "host/script/ScriptRunner.h"
#include "host/services/Branding.h"
#include "host/ui/PopupMenus.h"
#include "platformhost/CurrentUserHive.h"
#include "platformhost/Libraries.h"
#include "platformhost/LiveObjects.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/SysInit.h"

namespace idehost {

namespace {

// The load address of each loaded plug-in library.
std::set<const void*> PluginBases(TIDEFace& IDE) {
  std::set<const void*> bases;
  for (const TLoadedPlugin& plugin : IDE.Plugins().Plugins()) {
    if (void* entry = GetLibraryProc(plugin.Library, WizardEntryPoint))
      if (const HMODULE base = ModuleFromAddress(entry)) bases.insert(base);
  }
  return bases;
}

std::string Demangled(const std::type_info& type) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? name.get() : type.name();
}

// An object belongs to the library that holds its class's type information, the same
// library that holds its code.
void AddPluginObjects(TIDEFace& IDE, std::vector<TLeftover>& out) {
  const std::set<const void*> bases = PluginBases(IDE);
  if (bases.empty()) return;
  for (const TInterfacedObject* object : LiveInterfacedObjects()) {
    const std::type_info& type = typeid(*object);
    if (bases.contains(ModuleFromAddress(&type))) out.push_back({"object", Demangled(type)});
  }
}

void AddAboutEntries(TIDEFace& IDE, std::vector<TLeftover>& out) {
  for (const TBrandingEntry& entry : IDE.Services().AboutBox().Entries())
    out.push_back({"about", StringToUtf8(entry.Title)});
}

void AddMenuItems(std::vector<TLeftover>& out) {
  for (const TMenuItem* item : BoundPopupMenuItems())
    out.push_back({"menu-item", StringToUtf8(item->Name().empty() ? item->Caption() : item->Name())});
}

// Bitmaps handed to the splash screen and the About box are the IDE's to free.
size_t IDEOwnedBitmaps(TIDEFace& IDE) {
  std::set<HBITMAP> owned;
  const auto add = [&](const std::vector<TBrandingEntry>& entries) {
    for (const TBrandingEntry& entry : entries)
      if (entry.Bitmap && GetObjectW(entry.Bitmap, 0, nullptr) != 0) owned.insert(entry.Bitmap);
  };
  add(IDE.Services().SplashScreen().Entries());
  add(IDE.Services().AboutBox().Entries());
  return owned.size();
}

// The platform resources open at a moment, the IDE's own bitmaps left out.
struct TResourceCounts {
  size_t Timers = 0;
  size_t RegistryKeys = 0;
  size_t Bitmaps = 0;
};

TResourceCounts CountResources(TIDEFace& IDE) {
  // Windows counts every GDI object of the process, and Wine none, so the IDE's own may be
  // more than the count.
  const size_t bitmaps = LiveBitmapCount(), owned = IDEOwnedBitmaps(IDE);
  return {LiveTimerCount(), OpenRegistryKeyCount(), bitmaps > owned ? bitmaps - owned : 0};
}

void AddCount(const char* kind, size_t now, size_t before, std::vector<TLeftover>& out) {
  if (now > before) out.push_back({kind, std::to_string(now - before)});
}

// Everything the loaded plug-ins left, compared with Baseline.
std::vector<TLeftover> FindLeftovers(TIDEFace& IDE, const TResourceCounts& Baseline) {
  std::vector<TLeftover> leftovers;
  AddPluginObjects(IDE, leftovers);
  IDE.AddPluginRegistrations(leftovers);
  AddAboutEntries(IDE, leftovers);
  AddMenuItems(leftovers);
  const TResourceCounts now = CountResources(IDE);
  AddCount("timers", now.Timers, Baseline.Timers, leftovers);
  AddCount("registry-keys", now.RegistryKeys, Baseline.RegistryKeys, leftovers);
  AddCount("bitmaps", now.Bitmaps, Baseline.Bitmaps, leftovers);
  return leftovers;
}

class TLeftoversFeature : public THostFeature {
 public:
  explicit TLeftoversFeature(TIDEFace& IDE) : ide_(IDE) {}

  void DefineCommands(TScriptRunner& Runner) override {
    Runner.Define(TCommand("hold-wizards"), [this](const TArguments&) {
      ExpectRunning("hold-wizards");
      HoldWizards();
    });
    Runner.Define(TCommand("restart-plugins"), [this](const TArguments&) {
      ExpectRunning("restart-plugins");
      ide_.RestartPlugins();
    });
  }

  // What the IDE holds itself is not counted against the plug-ins.
  void Starting() override { baseline_ = CountResources(ide_); }

  // While their code is still loaded: it asks their objects for names.
  void WizardsReleased() override {
    const std::vector<TLeftover> leftovers = FindLeftovers(ide_, baseline_);
    for (const TLeftover& leftover : leftovers)
      ide_.Out() << "leftover " << leftover.Kind << ' ' << EscapeText(leftover.Detail) << '\n';
    if (!leftovers.empty()) ide_.Status().Fail();
  }

  // The held wizards go after the report, while their code is still there.
  void ReleasePlugins() override {
    for (ComPtr<IOTAWizard>& wizard : held_) Application->HandleErrorsOf(nullptr, [&] { wizard.reset(); });
    held_.clear();
  }

 private:
  // Keeps a reference of the host's own to every wizard, as an IDE that forgot one would.
  void HoldWizards() {
    for (const TLoadedPlugin& plugin : ide_.Plugins().Plugins())
      held_.insert(held_.end(), plugin.Wizards.begin(), plugin.Wizards.end());
  }

  // The plug-ins of an IDE that has shut down are gone, and so is its chance to save settings.
  void ExpectRunning(const std::string& Command) const {
    if (ide_.HasShutDown())
      throw EScriptError(Utf8ToString(Command) +
                         u" acts on the running plug-ins: use it before 'shutdown'");
  }

  TIDEFace& ide_;
  TResourceCounts baseline_;
  std::vector<ComPtr<IOTAWizard>> held_;
};

}  // namespace

std::unique_ptr<THostFeature> MakeLeftoversFeature(TIDEFace& IDE) {
  return std::make_unique<TLeftoversFeature>(IDE);
}

}  // namespace idehost
