#include "host/features/Leftovers.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <typeinfo>

#include "host/services/Branding.h"
#include "host/services/EnvironmentOptions.h"
#include "host/process/IDE.h"
#include "host/script/ScriptRunner.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/ModuleFile.h"
#include "platform/win32/SysInit.h"

namespace idehost {

namespace {

// The load address of each loaded plug-in library.
std::set<const void*> PluginBases(TIDEHost& IDE) {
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
void AddPluginObjects(TIDEHost& IDE, std::vector<TLeftover>& out) {
  const std::set<const void*> bases = PluginBases(IDE);
  if (bases.empty()) return;
  for (const TInterfacedObject* object : LiveInterfacedObjects()) {
    const std::type_info& type = typeid(*object);
    if (bases.contains(ModuleFromAddress(&type))) out.push_back({"object", Demangled(type)});
  }
}

TEnvironmentOptionsServices* EnvironmentOptions(TIDEHost& IDE) {
  const ComPtr<INTAEnvironmentOptionsServices> services =
      Supports<INTAEnvironmentOptionsServices>(static_cast<IBorlandIDEServices*>(&IDE.Services().Object()));
  return dynamic_cast<TEnvironmentOptionsServices*>(services.get());
}

void AddPages(TIDEHost& IDE, std::vector<TLeftover>& out) {
  if (TEnvironmentOptionsServices* options = EnvironmentOptions(IDE))
    for (const ComPtr<INTAAddInOptions>& page : options->Pages())
      out.push_back({"page", StringToUtf8(page->GetCaption())});
}

void AddAboutEntries(TIDEHost& IDE, std::vector<TLeftover>& out) {
  for (const TBrandingEntry& entry : IDE.Services().AboutBox().Entries())
    out.push_back({"about", StringToUtf8(entry.Title)});
}

// Menu items of the screen's popups whose click is bound: the IDE's own items bind none, so a
// bound one was put there by a plug-in and would call into it.
std::vector<TMenuItem*> BoundMenuItems() {
  std::vector<TMenuItem*> items;
  for (int f = 0; f < Screen->FormCount(); ++f) {
    const TCustomForm* form = Screen->Forms(f);
    for (int c = 0; c < form->ComponentCount(); ++c) {
      const TComponent* popup = form->Components(c);
      if (!popup->InheritsFrom(TPopupMenu::StaticClass())) continue;
      for (int i = 0; i < popup->ComponentCount(); ++i) {
        TComponent* component = popup->Components(i);
        if (!component->InheritsFrom(TMenuItem::StaticClass())) continue;
        auto* item = static_cast<TMenuItem*>(component);
        if (item->OnClick()) items.push_back(item);
      }
    }
  }
  return items;
}

void AddMenuItems(std::vector<TLeftover>& out) {
  for (const TMenuItem* item : BoundMenuItems())
    out.push_back({"menu-item", StringToUtf8(item->Name().empty() ? item->Caption() : item->Name())});
}

// Bitmaps handed to the splash screen and the About box are the IDE's to free.
size_t IDEOwnedBitmaps(TIDEHost& IDE) {
  std::set<HBITMAP> owned;
  const auto add = [&](const std::vector<TBrandingEntry>& entries) {
    for (const TBrandingEntry& entry : entries)
      if (entry.Bitmap && GetObjectW(entry.Bitmap, 0, nullptr) != 0) owned.insert(entry.Bitmap);
  };
  add(IDE.Services().SplashScreen().Entries());
  add(IDE.Services().AboutBox().Entries());
  return owned.size();
}

void AddCount(const char* kind, size_t now, size_t before, std::vector<TLeftover>& out) {
  if (now > before) out.push_back({kind, std::to_string(now - before)});
}

class TLeftoversFeature : public THostFeature {
 public:
  explicit TLeftoversFeature(TIDEHost& IDE) : ide_(IDE) {}

  void DefineCommands(TScriptRunner& Runner) override {
    Runner.Define("hold-wizards", "hold-wizards", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      ExpectRunning(line);
      HoldWizards();
    });
    Runner.Define("restart-plugins", "restart-plugins", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      ExpectRunning(line);
      ide_.RestartPlugins();
    });
  }

  void Starting() override { baseline_ = CountResources(ide_); }

  void WizardsReleased() override { ReportAndRelease(); }

 private:
  // Keeps a reference of the host's own to every wizard, as an IDE that forgot one would;
  // it goes only after the leftovers are reported.
  void HoldWizards() {
    for (const TLoadedPlugin& plugin : ide_.Plugins().Plugins())
      held_.insert(held_.end(), plugin.Wizards.begin(), plugin.Wizards.end());
  }

  // The plug-ins of an IDE that has shut down are gone, and so is its chance to save settings.
  void ExpectRunning(const TScriptLine& line) const {
    if (ide_.HasShutDown())
      throw EScriptError(Utf8ToString(line.Command) +
                         u" acts on the running plug-ins: use it before 'shutdown'");
  }

  void ReportAndRelease() {
    const std::vector<TLeftover> leftovers = FindLeftovers(ide_, baseline_);
    for (const TLeftover& leftover : leftovers)
      ide_.Out() << "leftover " << leftover.Kind << ' ' << leftover.Detail << '\n';
    if (!leftovers.empty()) ide_.SetFailed();
    ReleaseWhatPointsIntoPlugins();
  }

  // The plug-ins' code is unloaded next: nothing the IDE keeps may call into it afterwards.
  void ReleaseWhatPointsIntoPlugins() {
    for (ComPtr<IOTAWizard>& wizard : held_) Application->HandleErrorsOf(nullptr, [&] { wizard.reset(); });
    held_.clear();
    for (TMenuItem* item : BoundMenuItems()) item->SetOnClick({});
    if (TEnvironmentOptionsServices* options = EnvironmentOptions(ide_)) options->TakePages();
  }

  TIDEHost& ide_;
  TResourceCounts baseline_;
  std::vector<ComPtr<IOTAWizard>> held_;
};

const bool Registered = RegisterHostFeature<TLeftoversFeature>("leftovers");

}  // namespace

TResourceCounts CountResources(TIDEHost& IDE) {
  // Windows counts every GDI object of the process, and Wine none, so the IDE's own may be
  // more than the count.
  const size_t bitmaps = LiveBitmapCount(), owned = IDEOwnedBitmaps(IDE);
  return {LiveTimerCount(), OpenRegistryKeyCount(), bitmaps > owned ? bitmaps - owned : 0};
}

std::vector<TLeftover> FindLeftovers(TIDEHost& IDE, const TResourceCounts& Baseline) {
  std::vector<TLeftover> leftovers;
  AddPluginObjects(IDE, leftovers);
  AddPages(IDE, leftovers);
  AddAboutEntries(IDE, leftovers);
  AddMenuItems(leftovers);
  const TResourceCounts now = CountResources(IDE);
  AddCount("timers", now.Timers, Baseline.Timers, leftovers);
  AddCount("registry-keys", now.RegistryKeys, Baseline.RegistryKeys, leftovers);
  AddCount("bitmaps", now.Bitmaps, Baseline.Bitmaps, leftovers);
  return leftovers;
}

}  // namespace idehost
