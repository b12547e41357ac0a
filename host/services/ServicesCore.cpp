#include "host/services/ServicesCore.h"

#include <algorithm>
#include <iterator>

namespace idehost {

namespace {

// The entry of a file name, letter case ignored; const or not as the list is.
template <class Files>
auto FindFile(Files& files, const String& FileName) -> decltype(&files.front()) {
  for (auto& file : files)
    if (SameText(file.Buffer->GetFileName(), FileName)) return &file;
  // The pointer returned points into the list itself, so it holds only until an entry is added or
  // erased.
  return nullptr;
}

}  // namespace

TServicesCore::TServicesCore(TProcessBindings& Bindings, THostServices Offered)
    : services_(new TServicesObject()),
      modules_(new TModuleServices()),
      editors_(new TEditorServices()),
      debugger_(new TDebuggerServices()),
      messages_(new TMessageServices()),
      aboutBox_(new TAboutBoxServices()),
      splashScreen_(new TSplashScreenServices()) {
  // A service left out is still created and its accessor still works; only a query through the
  // services object misses it.
  if (Offered.Contains(THostService::hsModuleServices)) services_->Offer<IOTAModuleServices>(modules_);
  if (Offered.Contains(THostService::hsEditorServices)) services_->Offer<IOTAEditorServices>(editors_);
  if (Offered.Contains(THostService::hsDebuggerServices)) services_->Offer<IOTADebuggerServices>(debugger_);
  if (Offered.Contains(THostService::hsMessageServices)) services_->Offer<IOTAMessageServices>(messages_);
  if (Offered.Contains(THostService::hsAboutBoxServices)) services_->Offer<IOTAAboutBoxServices>(aboutBox_);
  debugger_->SetDialogHook(
      [this](TBreakpoint& breakpoint, bool) { return CloseModal({.Breakpoint = &breakpoint}); });
  Bindings.BindMessageDlgHandler([this](const TMessageDlgRequest& request) { return ShowMessageBox(request); });
  Bindings.BindServices(ComPtr<IBorlandIDEServices>(services_));
}

TServicesCore::~TServicesCore() {
  // The services are reference counted and may outlive this object in a plug-in's hands. So the
  // hook that captures this goes first, and the services are emptied, not merely released.
  debugger_->SetDialogHook({});
  services_->Clear();
  openFiles_.clear();
  modules_->Clear();
  editors_->SetTopBuffer({});
  debugger_->Clear();
}

ComPtr<TEditBuffer> TServicesCore::Open(const String& FileName, const std::vector<std::filesystem::path>& Below) {
  if (TOpenFile* file = FindOpenFile(FileName)) return BringToFront(*file);
  return AddOpenFile(ReadBuffer(FileName, Below));
}

ComPtr<TEditBuffer> TServicesCore::OpenText(const String& FileName, std::string Text) {
  if (TOpenFile* file = FindOpenFile(FileName)) {
    file->Buffer->SetText(std::move(Text));
    return BringToFront(*file);
  }
  ComPtr<TEditBuffer> buffer(new TEditBuffer(FileName, std::move(Text)));
  FollowLines(*buffer);
  return AddOpenFile(std::move(buffer));
}

ComPtr<TEditBuffer> TServicesCore::FindBuffer(const String& FileName) const {
  const TOpenFile* file = FindOpenFile(FileName);
  return file ? file->Buffer : ComPtr<TEditBuffer>();
}

ComPtr<TEditBuffer> TServicesCore::LoadBuffer(const String& FileName) {
  if (const TOpenFile* file = FindOpenFile(FileName)) return file->Buffer;
  // The new buffer is not entered in openFiles_; ShowInModule does that. Until then a second call
  // reads the file again into another buffer.
  return ReadBuffer(FileName);
}

ComPtr<TEditBuffer> TServicesCore::ReadBuffer(const String& FileName, const std::vector<std::filesystem::path>& Below) {
  ComPtr<TEditBuffer> buffer = TEditBuffer::FromFile(FileName, {maxUnitBytes_, Below});
  FollowLines(*buffer);
  if (fileReadObserver_) fileReadObserver_(*buffer);
  return buffer;
}

void TServicesCore::FollowLines(TEditBuffer& Buffer) {
  // The buffer's observer lives no longer than the buffer, and the services outlive every buffer
  // they made: the core holds its debugger and message view until it goes.
  TDebuggerServices* debugger = debugger_.get();
  TMessageServices* messages = messages_.get();
  Buffer.SetLineObserver([debugger, messages, name = Buffer.GetFileName()](const TLineChange& change) {
    debugger->MoveLines(name, change);
    messages->MoveLines(name, change);
  });
}

void TServicesCore::Cut() {
  if (TopBuffer() && !TopBuffer()->BlockText().empty()) clipboard_ = TopBuffer()->CutBlock();
}

void TServicesCore::Copy() {
  if (TopBuffer() && !TopBuffer()->BlockText().empty()) clipboard_ = TopBuffer()->BlockText();
}

void TServicesCore::Paste() {
  if (TopBuffer()) TopBuffer()->Paste(clipboard_);
}

void TServicesCore::ToggleBreakpoint() {
  if (TopBuffer()) debugger_->Toggle(TopBuffer()->GetFileName(), TopBuffer()->TopView()->CursorPos().Line);
}

void TServicesCore::ShowInModule(const ComPtr<TEditBuffer>& Buffer, ComPtr<IOTAModule> Module, int32_t Index) {
  // Matched by the buffer object, not by file name; a buffer fresh from LoadBuffer has no entry
  // and gets one that does not count as opened by the user.
  auto file = std::find_if(openFiles_.begin(), openFiles_.end(),
                           [&](const TOpenFile& open) { return open.Buffer == Buffer; });
  if (file == openFiles_.end()) {
    openFiles_.push_back({Buffer, {}, false});
    file = std::prev(openFiles_.end());
  }
  // Asked before the removal, which can change the current module. The test for an empty module
  // matters for a new entry: with no module current, empty would equal empty and Module would
  // become current.
  const bool wasCurrent = file->Module && modules_->CurrentModule() == file->Module;
  // The old module leaves first, so Index counts positions in the list without it.
  if (file->Module) modules_->RemoveModule(file->Module);
  modules_->InsertModule(Index, Module);
  if (wasCurrent) modules_->SetCurrentModule(Module);
  file->Module = std::move(Module);
}

ComPtr<IOTAModule> TServicesCore::FileModule(const String& FileName) const {
  const TOpenFile* file = FindOpenFile(FileName);
  return file ? file->Module : ComPtr<IOTAModule>();
}

bool TServicesCore::OpenedByUser(const String& FileName) const {
  const TOpenFile* file = FindOpenFile(FileName);
  return file && file->OpenedByUser;
}

void TServicesCore::CloseModule(const ComPtr<IOTAModule>& Module) {
  const bool wasCurrent = modules_->CurrentModule() == Module;
  for (auto file = openFiles_.begin(); file != openFiles_.end();) {
    if (file->Module != Module) {
      ++file;
    } else if (file->OpenedByUser) {
      ComPtr<TModule> plain(new TModule(file->Buffer->GetFileName()));
      plain->AddFileEditor(file->Buffer);
      // The first file the user opened takes Module's place in the list. For a second one Module
      // is no longer there, so its plain module is added instead.
      if (modules_->IndexOf(Module) >= 0)
        modules_->ReplaceModule(Module, plain);
      else
        modules_->AddModule(plain);
      (file++)->Module = std::move(plain);
    } else {
      // erase returns the next entry, so the loop does not advance here.
      file = openFiles_.erase(file);
    }
  }
  // Still needed when the user opened none of its files, since nothing has replaced Module then.
  modules_->RemoveModule(Module);
  if (!wasCurrent || modules_->CurrentModule()) return;
  // The top buffer may belong to a file just closed above; the lookup then finds nothing and no
  // module is made current.
  if (const TOpenFile* top = TopBuffer() ? FindOpenFile(TopBuffer()->GetFileName()) : nullptr)
    if (modules_->IndexOf(top->Module) >= 0) modules_->SetCurrentModule(top->Module);
}

TServicesCore::TOpenFile* TServicesCore::FindOpenFile(const String& FileName) {
  return FindFile(openFiles_, FileName);
}

const TServicesCore::TOpenFile* TServicesCore::FindOpenFile(const String& FileName) const {
  return FindFile(openFiles_, FileName);
}

ComPtr<TEditBuffer> TServicesCore::AddOpenFile(ComPtr<TEditBuffer> Buffer) {
  ComPtr<TModule> module(new TModule(Buffer->GetFileName()));
  module->AddFileEditor(Buffer);
  modules_->AddModule(module);
  openFiles_.push_back({std::move(Buffer), std::move(module), true});
  return BringToFront(openFiles_.back());
}

ComPtr<TEditBuffer> TServicesCore::BringToFront(TOpenFile& File) {
  // Set here too, for a file that came in through ShowInModule: once the user opens it,
  // CloseModule keeps it open.
  File.OpenedByUser = true;
  modules_->SetCurrentModule(File.Module);
  editors_->SetTopBuffer(File.Buffer);
  return File.Buffer;
}

std::vector<ComPtr<TEditBuffer>> TServicesCore::OpenBuffers() const {
  std::vector<ComPtr<TEditBuffer>> buffers;
  for (const TOpenFile& file : openFiles_) buffers.push_back(file.Buffer);
  return buffers;
}

bool TServicesCore::CloseModal(const TModalEvent& Event) {
  TModalEvent closed = Event;
  TDialogAnswer answer;
  if (!answers_.empty()) {
    answer = std::move(answers_.front());
    answers_.pop_front();
  } else if (modalAnswerer_) {
    answer = modalAnswerer_(closed);
  }
  closed.Ok = answer.Ok;
  if (answer.Ok && answer.Fields && closed.Breakpoint) answer.Fields->ApplyTo(*closed.Breakpoint);
  if (modalObserver_) modalObserver_(closed);
  return closed.Ok;
}

namespace {

// The buttons in the order a box shows them, each with its caption and modal result.
struct TBoxButton {
  TMsgDlgBtn Button;
  const char* Caption;
  int32_t Result;
};
constexpr TBoxButton BoxButtons[] = {
    {mbYes, "Yes", mrYes},       {mbNo, "No", mrNo},          {mbOK, "OK", mrOk},
    {mbCancel, "Cancel", mrCancel}, {mbAbort, "Abort", mrAbort}, {mbRetry, "Retry", mrRetry},
    {mbIgnore, "Ignore", mrIgnore}, {mbAll, "All", mrAll},
};

int32_t ResultOf(TMsgDlgBtn Button) {
  for (const TBoxButton& button : BoxButtons)
    if (button.Button == Button) return button.Result;
  return mrNone;
}

// OK is the box's default button: OK, else Yes, else its first. Cancel is its cancel
// button: Cancel, else No, else OK, else its default; Escape presses the same one.
int32_t BoxResult(TMsgDlgButtons Buttons, bool Ok) {
  const auto first = [&](std::initializer_list<TMsgDlgBtn> preferred) -> int32_t {
    for (TMsgDlgBtn button : preferred)
      if (Buttons.Contains(button)) return ResultOf(button);
    return mrNone;
  };
  int32_t defaultResult = first({mbOK, mbYes});
  for (const TBoxButton& button : BoxButtons)
    if (defaultResult == mrNone && Buttons.Contains(button.Button)) defaultResult = button.Result;
  if (defaultResult == mrNone) defaultResult = mrOk;
  if (Ok) return defaultResult;
  const int32_t cancel = first({mbCancel, mbNo, mbOK});
  return cancel == mrNone ? defaultResult : cancel;
}

}  // namespace

int32_t TServicesCore::ShowMessageBox(const TMessageDlgRequest& Request) {
  messageBoxes_.push_back(Request);
  return BoxResult(Request.Buttons, CloseModal({.MessageBox = &messageBoxes_.back()}));
}

const char* MessageBoxKind(TMsgDlgType Type) {
  // Indexed by the enum's value, so the order must follow TMsgDlgType and a new member needs an
  // entry here.
  static constexpr const char* Kinds[] = {"warning", "error-box", "information", "confirmation", "message"};
  return Kinds[static_cast<int>(Type)];
}

}  // namespace idehost
