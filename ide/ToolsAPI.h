// The IDE's contract with its plug-ins: the service interfaces, their records, the
// services globals and the wizard entry point. Every interface names its GUID and base.
// References returned by operations are owned by the caller (ComPtr).
#pragma once

#include <vector>

#include "platform/rtl/System.h"
#include "platform/rtl/Variants.h"
#include "platform/winapi/Windows.h"

class TCustomFrame;

// ---------------------------------------------------------------------------
// Records

struct TOTAEditPos {
  int16_t Col;   // 1-based
  int32_t Line;  // 1-based
  friend bool operator==(const TOTAEditPos&, const TOTAEditPos&) = default;
};

struct TOTACharPos {
  int16_t CharIndex;  // 0-based index into the line's 8-bit text
  int32_t Line;       // 1-based
  friend bool operator==(const TOTACharPos&, const TOTACharPos&) = default;
};

enum class TTypeKind : uint8_t {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString
};

struct TOTAOptionName {
  String Name;
  TTypeKind Kind;
};
using TOTAOptionNameArray = std::vector<TOTAOptionName>;

enum class TWizardStateE : uint8_t { wsEnabled, wsChecked };
using TWizardState = TSet<TWizardStateE>;

// ---------------------------------------------------------------------------
// Services object

struct IBorlandIDEServices : IInterface {
  static constexpr TGUID IID = StringToGUID("{297C2EB0-8B03-495C-83C7-510256339A16}");
  using Base = IInterface;
};

// ---------------------------------------------------------------------------
// Modules and editors

struct IOTAEditReader : IInterface {
  static constexpr TGUID IID = StringToGUID("{81249F59-DC61-49F1-B5DA-6457A4C1C0FB}");
  using Base = IInterface;
  // Copies at most Count bytes of the buffer's 8-bit text from byte Position on into Buffer
  // and gives the count copied (0 at or past the end).
  virtual int32_t GetText(int32_t Position, char* Buffer, int32_t Count) = 0;
};

struct IOTAEditView : IInterface {
  static constexpr TGUID IID = StringToGUID("{749EF934-FA88-4B93-8A72-E7DC58212D4D}");
  using Base = IInterface;
  virtual TOTAEditPos CursorPos() = 0;
  // The byte offset, from 0, of a character position in the buffer's 8-bit text.
  virtual int32_t CharPosToPos(TOTACharPos CharPos) = 0;
};

struct IOTAEditor : IInterface {
  static constexpr TGUID IID = StringToGUID("{AD777229-CC18-41D7-AF84-6364BC97B90F}");
  using Base = IInterface;
  virtual String GetFileName() = 0;
};

struct IOTASourceEditor : IOTAEditor {
  static constexpr TGUID IID = StringToGUID("{4D460588-10A6-4CAD-87E7-5654266073F9}");
  using Base = IOTAEditor;
  // A new reader over the buffer as it is now, unsaved changes included.
  virtual ComPtr<IOTAEditReader> CreateReader() = 0;
  virtual int32_t GetEditViewCount() = 0;
  virtual ComPtr<IOTAEditView> GetEditView(int32_t Index) = 0;
  virtual TOTACharPos BlockStart() = 0;
  virtual TOTACharPos BlockAfter() = 0;
};

struct IOTAEditBuffer : IOTASourceEditor {
  static constexpr TGUID IID = StringToGUID("{7EED40E1-5045-4D85-A462-1B0F60752DC0}");
  using Base = IOTASourceEditor;
};

struct IOTAModule : IInterface {
  static constexpr TGUID IID = StringToGUID("{DC206499-E947-4D05-B064-9032B9D3A663}");
  using Base = IInterface;
  virtual String GetFileName() = 0;
  virtual int32_t GetModuleFileCount() = 0;
  virtual ComPtr<IOTAEditor> GetModuleFileEditor(int32_t Index) = 0;
};

struct IOTAModuleServices : IInterface {
  static constexpr TGUID IID = StringToGUID("{55A5E848-27FB-4880-8E7C-7F05A9802482}");
  using Base = IInterface;
  virtual ComPtr<IOTAModule> CurrentModule() = 0;  // empty when no module is current
  virtual int32_t GetModuleCount() = 0;
  virtual ComPtr<IOTAModule> GetModule(int32_t Index) = 0;
};

struct IOTAEditorServices : IInterface {
  static constexpr TGUID IID = StringToGUID("{BE733055-5ED8-45B4-BAB1-19C46C237408}");
  using Base = IInterface;
  virtual ComPtr<IOTAEditView> TopView() = 0;
  virtual ComPtr<IOTAEditBuffer> TopBuffer() = 0;
};

// ---------------------------------------------------------------------------
// Debugger

struct IOTAProcess : IInterface {
  static constexpr TGUID IID = StringToGUID("{1EE95886-3F1D-4CF6-967C-A8BF24308B12}");
  using Base = IInterface;
};

struct IOTABreakpoint : IInterface {
  static constexpr TGUID IID = StringToGUID("{3ECCCCF8-40EF-4D21-84C6-D400F45C3AED}");
  using Base = IInterface;
  virtual String GetFileName() = 0;
  virtual int32_t GetLineNumber() = 0;
  virtual String EvalExpression() = 0;
  virtual void SetEvalExpression(const String& Value) = 0;
  virtual bool LogResult() = 0;
  virtual void SetLogResult(bool Value) = 0;
  virtual bool DoBreak() = 0;
  virtual void SetDoBreak(bool Value) = 0;
  // Opens the IDE's modal dialog for the breakpoint; true when it closed with OK.
  virtual bool Edit(bool AllowKeyChanges) = 0;
};

struct IOTADebuggerServices : IInterface {
  static constexpr TGUID IID = StringToGUID("{587EAFAE-B8B2-4007-A233-BE09052BB67A}");
  using Base = IInterface;
  // A new source breakpoint; it belongs to the IDE from its creation on.
  virtual ComPtr<IOTABreakpoint> NewSourceBreakpoint(const String& FileName, int32_t LineNumber,
                                                     const ComPtr<IOTAProcess>& Process) = 0;
};

// ---------------------------------------------------------------------------
// Messages

struct IOTAMessageGroup : IInterface {
  static constexpr TGUID IID = StringToGUID("{A7F8BA02-2DE1-47EE-8B1C-A8A8B227E4FC}");
  using Base = IInterface;
};

struct IOTAMessageServices : IInterface {
  static constexpr TGUID IID = StringToGUID("{29E893DB-DD9A-4CEA-B2EE-57532E01A9B9}");
  using Base = IInterface;
  // Parent null makes a top-level message; LineRef receives the IDE's handle of it.
  virtual void AddToolMessage(const String& FileName, const String& MessageStr, const String& PrefixStr,
                              int32_t LineNumber, int32_t ColumnNumber, Pointer Parent, Pointer& LineRef) = 0;
  // An empty group shows the view's current group.
  virtual void ShowMessageView(const ComPtr<IOTAMessageGroup>& Group) = 0;
};

// ---------------------------------------------------------------------------
// Projects

struct IOTAProjectOptions : IInterface {
  static constexpr TGUID IID = StringToGUID("{1EFE5131-9963-4CA0-992C-84500D5A4081}");
  using Base = IInterface;
  virtual TOTAOptionNameArray GetOptionNames() = 0;
  virtual Variant Values(const String& Name) = 0;  // Empty for an unknown name
};

struct IOTAProject : IOTAModule {
  static constexpr TGUID IID = StringToGUID("{0E4BFB1D-2F3B-4CD6-A9A2-4903713B59E0}");
  using Base = IOTAModule;
  virtual ComPtr<IOTAProjectOptions> ProjectOptions() = 0;
};

struct IOTAProjectGroup : IOTAModule {
  static constexpr TGUID IID = StringToGUID("{B9EAE73C-8A03-4729-A232-EEE626801A0B}");
  using Base = IOTAModule;
  virtual ComPtr<IOTAProject> ActiveProject() = 0;  // empty when the group has none
};

// ---------------------------------------------------------------------------
// Options dialog

struct INTAAddInOptions : IInterface {
  static constexpr TGUID IID = StringToGUID("{4B348F3E-6D01-4D88-A565-4C8C0EBF4335}");
  using Base = IInterface;
  virtual String GetArea() = 0;
  virtual String GetCaption() = 0;
  virtual TClass GetFrameClass() = 0;  // a TCustomFrame class the IDE creates the page from
  // Frame is owned by the dialog and valid until DialogClosed.
  virtual void FrameCreated(TCustomFrame* AFrame) = 0;
  virtual void DialogClosed(bool Accepted) = 0;
  virtual bool ValidateContents() = 0;
  virtual int32_t GetHelpContext() = 0;
  virtual bool IncludeInIDEInsight() = 0;
};

struct INTAEnvironmentOptionsServices : IInterface {
  static constexpr TGUID IID = StringToGUID("{88EAA6AC-B8C0-42F7-9C00-E5D31B815998}");
  using Base = IInterface;
  // The IDE holds its own reference to a registered page until it is unregistered.
  virtual void RegisterAddInOptions(const ComPtr<INTAAddInOptions>& Options) = 0;
  virtual void UnregisterAddInOptions(const ComPtr<INTAAddInOptions>& Options) = 0;
};

// ---------------------------------------------------------------------------
// Branding

struct IOTAAboutBoxServices : IInterface {
  static constexpr TGUID IID = StringToGUID("{62A2F7FD-16F1-45B9-9417-A2D293D07A22}");
  using Base = IInterface;
  // The bitmap becomes the IDE's. Gives the entry's index for RemovePluginInfo.
  virtual int32_t AddPluginInfo(const String& Title, const String& Description, HBITMAP Image,
                                bool IsUnRegistered, const String& LicenseStatus, const String& SKUName,
                                int32_t Reserved) = 0;
  virtual void RemovePluginInfo(int32_t Index) = 0;
};

struct IOTASplashScreenServices : IInterface {
  static constexpr TGUID IID = StringToGUID("{1A3CDFB0-EBF6-449D-88D4-3D2991F8974F}");
  using Base = IInterface;
  // The bitmap becomes the IDE's.
  virtual void AddPluginBitmap(const String& Caption, HBITMAP Bitmap, bool IsUnRegistered,
                               const String& LicenseStatus, const String& SKUName) = 0;
};

// ---------------------------------------------------------------------------
// Wizards

struct IOTANotifier : IInterface {
  static constexpr TGUID IID = StringToGUID("{F17A7BCF-E07D-11D1-AB0B-00C04FB16FB3}");
  using Base = IInterface;
  virtual void AfterSave() = 0;
  virtual void BeforeSave() = 0;
  virtual void Destroyed() = 0;
  virtual void Modified() = 0;
};

struct IOTAWizard : IOTANotifier {
  static constexpr TGUID IID = StringToGUID("{B75C0CE0-EEA6-11D1-9504-00608CCBF153}");
  using Base = IOTANotifier;
  virtual String GetIDString() = 0;
  virtual String GetName() = 0;
  virtual TWizardState GetState() = 0;
  virtual void Execute() = 0;
};

// ---------------------------------------------------------------------------
// Globals: set by the IDE before it enters a plug-in, one instance for the whole process.

extern ComPtr<IBorlandIDEServices> BorlandIDEServices;
extern ComPtr<IOTASplashScreenServices> SplashScreenServices;

// ---------------------------------------------------------------------------
// The wizard entry point every plug-in library exports.

#if defined(_WIN32) && !defined(_WIN64)
#define WIZARD_STDCALL __stdcall
#else
#define WIZARD_STDCALL
#endif

// The wizard is borrowed for the call: the IDE adds its own reference when it keeps it.
using TWizardRegisterProc = bool (*)(IOTAWizard* Wizard);
using TWizardTerminateProc = void (*)();
using TWizardInitProc = bool(WIZARD_STDCALL*)(IBorlandIDEServices* Services, TWizardRegisterProc RegisterProc,
                                              TWizardTerminateProc& Terminate);

inline constexpr const char* WizardEntryPoint = "INITWIZARD0001";
