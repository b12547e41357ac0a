#include "source/Tracepin.Wizard.h"

#include <exception>
#include <memory>

#include "platform/vcl/ActnPopup.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win32/SysInit.h"
#include "source/Tracepin.AboutBox.h"
#include "source/Tracepin.Functions.h"
#include "source/Tracepin.OptionsIDEInterface.h"
#include "source/Tracepin.PluginOptions.h"
#include "source/Tracepin.SplashScreen.h"

DEFINE_CLASS(TTRPNWizard, TInterfacedObject)

namespace {

constexpr std::u16string_view Placeholder = u"%s";

}  // namespace

String ExpandCodeSiteTemplate(const String& Template, const String& Text) {
  String expression;
  std::u16string_view rest = Template;
  for (size_t found = rest.find(Placeholder); found != std::u16string_view::npos;
       found = rest.find(Placeholder)) {
    expression.append(rest.substr(0, found)).append(Text);
    rest.remove_prefix(found + Placeholder.size());
  }
  return expression.append(rest);
}

TTRPNWizard::TTRPNWizard() {
  AddSplashScreenEntry();
  AddAboutBoxEntry();
  try {
    FPluginOptions = ComPtr<ITRPNPluginOptions>(new TTRPNPluginOptions());
    TTRPNIDEOptionsHandler::AddOptionsFrameHandler(FPluginOptions);
  } catch (...) {
    // A wizard that fails to start is never released, so it takes back its entry here.
    RemoveAboutBoxEntry();
    throw;
  }
  FMenuTimer = new TTimer(nullptr);
  FMenuTimer->SetInterval(MenuTimerInterval);
  FMenuTimer->SetOnTimer(TNotifyEvent(this, &TTRPNWizard::MenuTimerEvent));
  FMenuTimer->SetEnabled(true);
}

void TTRPNWizard::BeforeDestruction() {
  // Every step runs even when one before it fails: a page or entry left registered would
  // outlive the library's code. The first error then passes on.
  std::exception_ptr firstError;
  auto step = [&firstError](auto&& action) {
    try {
      action();
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  };
  step([this] { FPluginOptions->SaveSettings(); });
  step([] { TTRPNIDEOptionsHandler::RemoveOptionsFrameHandler(); });
  step([] { RemoveAboutBoxEntry(); });
  if (firstError) std::rethrow_exception(firstError);
}

TTRPNWizard::~TTRPNWizard() {
  delete FMenuTimer;
  delete FMenuItem.Get();
}

void TTRPNWizard::MenuTimerEvent(TObject*) {
  InstallEditorMenu();
}

void TTRPNWizard::InstallEditorMenu() {
  TCustomForm* editWindow = FindEditWindow();
  if (!editWindow) return;
  // Stopped before the attempt, so a failure while the item is built is not repeated at
  // every tick.
  FMenuTimer->SetEnabled(false);
  auto* popup = static_cast<TPopupActionBar*>(
      FindNamedComponent(editWindow, EditorPopupName, TPopupActionBar::StaticClass()));
  if (!popup) return;
  // A picture that cannot be added costs the item its image, not the command: the error is
  // reported as any error in an event is, and the item comes without an image.
  int32_t imageIndex = -1;
  Application->HandleErrorsOf(popup, [&] { imageIndex = AddMenuImage(popup->Images()); });
  // A failure while the item is built frees it again, so no orphan stays in the popup.
  std::unique_ptr<TMenuItem> item(new TMenuItem(popup));
  item->SetName(MenuItemName);
  item->SetCaption(MenuItemCaption);
  item->SetOnClick(TNotifyEvent(this, &TTRPNWizard::TracepinMenuClick));
  item->SetImageIndex(imageIndex);
  popup->Items()->Add(item.get());
  FMenuItem.Set(item.release());
}

TCustomForm* FindEditWindow() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (SameText(Screen->Forms(i)->ClassName(), EditWindowClassName)) return Screen->Forms(i);
  return nullptr;
}

TComponent* FindNamedComponent(TCustomForm* Form, const String& Name, TClass Class) {
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    TComponent* component = Form->Components(i);
    if (SameText(component->Name(), Name) && component->InheritsFrom(Class)) return component;
  }
  return nullptr;
}

int32_t AddMenuImage(TImageList* Images) {
  if (!FindResourceW(HInstance(), WideText(MenuBitmapName), RT_BITMAP)) return -1;
  if (!Images) return -1;
  TBitmap bitmap;
  bitmap.LoadFromResourceName(HInstance(), MenuBitmapName);
  return Images->AddMasked(&bitmap, clLime);
}

void TTRPNWizard::TracepinMenuClick(TObject*) {
  const ComPtr<IOTAEditorServices> editorServices = Supports<IOTAEditorServices>(BorlandIDEServices);
  if (!editorServices) return;
  const ComPtr<IOTADebuggerServices> debuggerServices = Supports<IOTADebuggerServices>(BorlandIDEServices);
  if (!debuggerServices) return;
  // Without a top view, top buffer or new breakpoint there is nothing to work on.
  const ComPtr<IOTAEditView> topView = editorServices->TopView();
  if (!topView) return;
  const int32_t lineNumber = topView->CursorPos().Line;
  const String text = TextUnderCursor();
  if (text.empty()) {
    MessageDlg(NoIdentifierMessage, mtWarning, {mbOK}, 0);
    return;
  }
  const ComPtr<IOTAEditBuffer> topBuffer = editorServices->TopBuffer();
  if (!topBuffer) return;
  const ComPtr<IOTABreakpoint> breakpoint =
      debuggerServices->NewSourceBreakpoint(topBuffer->GetFileName(), lineNumber, nullptr);
  if (!breakpoint) return;
  breakpoint->SetEvalExpression(ExpandCodeSiteTemplate(FPluginOptions->CodeSiteTemplate(), text));
  breakpoint->SetLogResult(FPluginOptions->ChecksOptions().Contains(trpncLogResult));
  breakpoint->SetDoBreak(FPluginOptions->ChecksOptions().Contains(trpncBreak));
  // The project checks come after the breakpoint is complete and before its dialog.
  if (FPluginOptions->ChecksOptions().Contains(trpncCodeSiteLogging)) CheckCodeSiteLoggingUnit();
  if (FPluginOptions->ChecksOptions().Contains(trpncDebuggingDCUs)) CheckDebugDCUs();
  if (FPluginOptions->ChecksOptions().Contains(trpncLibraryPath)) CheckLibraryPath();
  if (FPluginOptions->ChecksOptions().Contains(trpncEditBreakpoint)) breakpoint->Edit(true);
}
