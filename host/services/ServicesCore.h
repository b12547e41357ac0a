// The services core: what the plug-ins reach through the BorlandIDEServices global (modules
// and their editors, the debugger, the message view, the About box) and the splash screen,
// with the modal dialogs, which close with the answers queued for them. The IDE owns one; a
// test makes its own.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "host/services/Branding.h"
#include "host/services/Debugger.h"
#include "host/services/Editor.h"
#include "host/services/ServicesObject.h"
#include "host/services/Messages.h"
#include "host/services/Modules.h"
#include "platformhost/ProcessBindings.h"
#include "platform/vcl/Dialogs.h"

namespace idehost {

enum class THostService : uint8_t {
  hsModuleServices,
  hsEditorServices,
  hsDebuggerServices,
  hsMessageServices,
  hsAboutBoxServices
};
using THostServices = TSet<THostService>;
inline constexpr THostServices AllHostServices{
    THostService::hsModuleServices, THostService::hsEditorServices, THostService::hsDebuggerServices,
    THostService::hsMessageServices, THostService::hsAboutBoxServices};

// A modal dialog as it closes: a message box, or a breakpoint's edit dialog.
struct TModalEvent {
  const TMessageDlgRequest* MessageBox = nullptr;
  TBreakpoint* Breakpoint = nullptr;
  bool Ok = true;
};
// How a dialog closes: OK (a message box's default button) or Cancel (its cancel button),
// and for a breakpoint's dialog closed with OK, the fields as the user left them when they
// were changed.
struct TDialogAnswer {
  bool Ok = true;
  std::optional<TBreakpointFields> Fields = std::nullopt;
};
// The kind of a message box as idehost names it: "warning", "error-box", ...
const char* MessageBoxKind(TMsgDlgType Type);
using TModalObserver = std::function<void(const TModalEvent& Event)>;
using TFileReadObserver = std::function<void(TEditBuffer& Buffer)>;
// Decides how a modal dialog closes when no answer is queued for it.
using TModalAnswerer = std::function<TDialogAnswer(const TModalEvent& Event)>;

class TServicesCore {
 public:
  // Binds BorlandIDEServices and the message box handler, which Bindings unbinds; services
  // not in Offered are left out.
  explicit TServicesCore(TProcessBindings& Bindings, THostServices Offered = AllHostServices);
  // Drops every service.
  ~TServicesCore();
  TServicesCore(const TServicesCore&) = delete;
  TServicesCore& operator=(const TServicesCore&) = delete;

  TServicesObject& Object() const { return *services_; }
  TModuleServices& Modules() const { return *modules_; }
  TDebuggerServices& Debugger() const { return *debugger_; }
  TMessageServices& Messages() const { return *messages_; }
  TAboutBoxServices& AboutBox() const { return *aboutBox_; }
  // Reached through the SplashScreenServices global while the IDE starts, not the services object.
  TSplashScreenServices& SplashScreen() const { return *splashScreen_; }

  // Opens a file in a buffer of its own module, which becomes current and top; a file
  // already open is brought to the front as it is. EFOpenError when it cannot be read, or
  // with Below given, when it does not lie below one of those folders (see TReadLimits).
  ComPtr<TEditBuffer> Open(const String& FileName, const std::vector<std::filesystem::path>& Below = {});
  // As Open, with the text given in the code page's bytes instead of read from the file.
  ComPtr<TEditBuffer> OpenText(const String& FileName, std::string Text);
  ComPtr<TEditBuffer> FindBuffer(const String& FileName) const;  // letter case ignored
  ComPtr<TEditBuffer> TopBuffer() const { return editors_->Top(); }
  // Every open file's buffer, in the order the files were opened.
  std::vector<ComPtr<TEditBuffer>> OpenBuffers() const;

  // Modules other than the plain one of Open, such as a project's, show files too. A file has
  // one buffer and one module, so an Open of such a file brings that module to the front with
  // the buffer as it is.
  //
  // The buffer of an open file, or a new one read from the file that no module shows yet.
  // EFOpenError when it cannot be read.
  ComPtr<TEditBuffer> LoadBuffer(const String& FileName);
  // Makes Module, inserted before Index in the list, the one that shows Buffer's file. A module
  // that showed the file before leaves the list, and Module is current if it was.
  void ShowInModule(const ComPtr<TEditBuffer>& Buffer, ComPtr<IOTAModule> Module, int32_t Index);
  // The module that shows the file (letter case ignored), or empty.
  ComPtr<IOTAModule> FileModule(const String& FileName) const;
  // True when the file was opened with Open or OpenText.
  bool OpenedByUser(const String& FileName) const;
  // Takes Module out of the list. A file it showed that the user opened stays open, under a
  // plain module in Module's place; its other files close. When none is current after it,
  // the top buffer's module is.
  void CloseModule(const ComPtr<IOTAModule>& Module);

  // The next modal dialog closes as Answer says; unanswered ones ask the answerer, or close
  // with OK without one.
  void AnswerNextDialog(TDialogAnswer Answer) { answers_.push_back(std::move(Answer)); }
  // Asked for each dialog no queued answer is left for, as a person in front of the IDE is.
  void SetModalAnswerer(TModalAnswerer Answerer) { modalAnswerer_ = std::move(Answerer); }
  // Told of each modal dialog as it closes, so the host can show it.
  void SetModalObserver(TModalObserver Observer) { modalObserver_ = std::move(Observer); }
  // Told of each file read into a new buffer, so the host can say what reading it changed.
  void SetFileReadObserver(TFileReadObserver Observer) { fileReadObserver_ = std::move(Observer); }
  // A unit larger than this is not read: EFOpenError says so.
  void SetMaxUnitBytes(uint64_t Bytes) { maxUnitBytes_ = Bytes; }
  // Message boxes shown, in order.
  const std::vector<TMessageDlgRequest>& MessageBoxes() const { return messageBoxes_; }

  // The editor's own commands on the top buffer (none while no file is open): the IDE's
  // clipboard takes the block's text and gives it back at the cursor; the breakpoint of the
  // cursor's line is set or removed.
  void Cut();
  void Copy();
  void Paste();
  void ToggleBreakpoint();
  const String& Clipboard() const { return clipboard_; }

 private:
  struct TOpenFile {
    ComPtr<TEditBuffer> Buffer;
    ComPtr<IOTAModule> Module;
    bool OpenedByUser = false;
  };
  TOpenFile* FindOpenFile(const String& FileName);
  const TOpenFile* FindOpenFile(const String& FileName) const;
  ComPtr<TEditBuffer> ReadBuffer(const String& FileName, const std::vector<std::filesystem::path>& Below = {});
  ComPtr<TEditBuffer> AddOpenFile(ComPtr<TEditBuffer> Buffer);
  ComPtr<TEditBuffer> BringToFront(TOpenFile& File);
  bool CloseModal(const TModalEvent& Event);
  // Lets what the IDE keeps by line follow the buffer's edits.
  void FollowLines(TEditBuffer& Buffer);
  int32_t ShowMessageBox(const TMessageDlgRequest& Request);

  ComPtr<TServicesObject> services_;
  ComPtr<TModuleServices> modules_;
  ComPtr<TEditorServices> editors_;
  ComPtr<TDebuggerServices> debugger_;
  ComPtr<TMessageServices> messages_;
  ComPtr<TAboutBoxServices> aboutBox_;
  ComPtr<TSplashScreenServices> splashScreen_;
  std::vector<TOpenFile> openFiles_;
  std::deque<TDialogAnswer> answers_;
  String clipboard_;
  std::vector<TMessageDlgRequest> messageBoxes_;
  TModalAnswerer modalAnswerer_;
  TModalObserver modalObserver_;
  TFileReadObserver fileReadObserver_;
  uint64_t maxUnitBytes_ = UINT64_MAX;
};

}  // namespace idehost
