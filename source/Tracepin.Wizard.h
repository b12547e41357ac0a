// The wizard the IDE holds for the plug-in's lifetime, and its editor command.
#pragma once

#include "ide/ToolsAPI.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "source/Tracepin.Interfaces.h"

inline constexpr char16_t NoIdentifierMessage[] = u"There is no identifier at the cursor position!";

// The template with every "%s" (case-sensitive) replaced by Text, left to right; the
// inserted text is never searched again.
String ExpandCodeSiteTemplate(const String& Template, const String& Text);

inline constexpr uint32_t MenuTimerInterval = 1000;
inline constexpr char16_t EditWindowClassName[] = u"TEditWindow";
inline constexpr char16_t EditorPopupName[] = u"EditorLocalMenu";
inline constexpr char16_t MenuItemName[] = u"miTRPNTracepin";
inline constexpr char16_t MenuItemCaption[] = u"Trace&pin";
inline constexpr char16_t MenuBitmapName[] = u"TRPNMenuBitMap16x16";

// The first of the screen's forms whose class name is "TEditWindow" (ASCII letter case
// ignored), or null.
TCustomForm* FindEditWindow();
// The first of Form's components named Name (ASCII letter case ignored) that is a Class
// or derives from it, or null.
TComponent* FindNamedComponent(TCustomForm* Form, const String& Name, TClass Class);
// Adds the menu bitmap to Images, lime transparent; -1 when there is no list or no bitmap.
int32_t AddMenuImage(TImageList* Images);

// The wizard the IDE holds: starting the plug-in's subsystems in its constructor, stopping
// them as it is released, and putting the editor menu item in place once the editor's
// window exists.
class TTRPNWizard : public TInterfaced<IOTAWizard> {
  DECLARE_CLASS(TTRPNWizard)
 public:
  // Adds the branding entries, creates the options object (which loads the stored
  // settings) and starts the menu timer.
  TTRPNWizard();
  // Frees the timer and takes the menu item out of the editor's popup, so no click can
  // reach a destroyed wizard.
  ~TTRPNWizard() override;
  // Saves the settings and removes the registrations; an error here reaches the IDE.
  void BeforeDestruction() override;

  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}
  String GetIDString() override { return u"Corvane Labs.Voskel.Tracepin"; }
  String GetName() override { return u"Tracepin"; }
  TWizardState GetState() override { return {TWizardStateE::wsEnabled}; }
  void Execute() override {}

  // The editor command: a logging breakpoint on the top view's cursor line for the text
  // under the cursor. Sender is not used.
  void TracepinMenuClick(TObject* Sender);

  // The timer's tick: one attempt to install the menu item.
  void MenuTimerEvent(TObject* Sender);
  void InstallEditorMenu();

 private:
  TTimer* FMenuTimer = nullptr;
  ComPtr<ITRPNPluginOptions> FPluginOptions;
  // The item belongs to the editor's popup; this reference, which empties itself when the
  // popup frees the item, only lets the wizard take it out again when it goes.
  TComponentReference<TMenuItem> FMenuItem;
};
