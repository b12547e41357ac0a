// The splash screen and About box in idehost: the services plug-ins add their entries
// through, the splash entries printed as the IDE starts, and the commands that show them.
#include "host/features/HostFeature.h"
#include "host/script/ScriptRunner.h"
#include "host/services/Branding.h"
#include "host/ui/Svg.h"

namespace idehost {

namespace {

std::string Quoted(const String& Text) {
  return QuoteArgument(StringToUtf8(Text));
}

std::string Escaped(const String& Text) {
  return EscapeText(StringToUtf8(Text));
}

class TBrandingFeature : public THostFeature {
 public:
  TBrandingFeature(TIDEFace& IDE, TProcessBindings& Bindings)
      : ide_(IDE), bindings_(Bindings), splash_(IDE.Services().SplashScreen()), about_(IDE.Services().AboutBox()) {
    bindings_.BindSplashScreenServices(ComPtr<IOTASplashScreenServices>(&splash_));
  }
  ~TBrandingFeature() override { CloseSplashScreen(); }

  // The splash screen closes once the IDE has started: a plug-in entered later, as after a
  // restart, finds no splash-screen services, as in the IDE.
  void Started() override {
    PrintSplash();
    CloseSplashScreen();
  }

  void DefineCommands(TScriptRunner& Runner) override {
    Runner.Define(TCommand("splash"), [this](const TArguments&) {
      PrintSplash();
    });
    Runner.Define(TCommand("about"), [this](const TArguments&) {
      for (const TBrandingEntry& entry : about_.Entries()) {
        ide_.Out() << "about " << entry.Index << " title=" << Quoted(entry.Title)
                   << " description=" << Quoted(entry.Description)
                   << " licence=" << Quoted(entry.LicenseStatus) << " sku=" << Quoted(entry.SKUName)
                   << " bitmap=" << BitmapSize(entry.Bitmap) << (entry.IsUnRegistered ? " unregistered" : "")
                   << '\n';
      }
    });
    Runner.Define(TCommand("snapshot-about").Word("FILE.svg"), [this](const TArguments& arguments) {
      WriteFileArgument(arguments.Word(0), AboutBoxSvg(about_.Entries()));
      ide_.Out() << "snapshot " << arguments.Written(0) << '\n';
    });
  }

 private:
  void CloseSplashScreen() {
    bindings_.BindSplashScreenServices({});
  }
  void PrintSplash() {
    for (const TBrandingEntry& entry : splash_.Entries()) {
      ide_.Out() << "splash " << Escaped(entry.Title) << " licence=" << Escaped(entry.LicenseStatus)
                 << " sku=" << Escaped(entry.SKUName) << " bitmap=" << BitmapSize(entry.Bitmap)
                 << (entry.IsUnRegistered ? " unregistered" : "") << '\n';
    }
  }

  TIDEFace& ide_;
  TProcessBindings& bindings_;
  TSplashScreenServices& splash_;
  TAboutBoxServices& about_;
};

}  // namespace

std::unique_ptr<THostFeature> MakeBrandingFeature(TIDEFace& IDE, TProcessBindings& Bindings) {
  return std::make_unique<TBrandingFeature>(IDE, Bindings);
}

}  // namespace idehost
