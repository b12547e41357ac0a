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
  return AddOpenFile(ComPtr<TEditBuffer>(new TEditBuffer(FileName, std::move(Text))));
}

ComPtr<TEditBuffer> TServicesCore::FindBuffer(const String& FileName) const {
  const TOpenFile* file = FindOpenFile(FileName);
  return file ? file->Buffer : ComPtr<TEditBuffer>();
}

ComPtr<TEditBuffer> TServicesCore::LoadBuffer(const String& FileName) {
  if (const TOpenFile* file = FindOpenFile(FileName)) return file->Buffer;
  return ReadBuffer(FileName);
}

ComPtr<TEditBuffer> TServicesCore::ReadBuffer(const String& FileName, const std::vector<std::filesystem::path>& Below) {
  ComPtr<TEditBuffer> buffer = TEditBuffer::FromFile(FileName, {maxUnitBytes_, Below});
  if (fileReadObserver_) fileReadObserver_(*buffer);
  return buffer;
}

void TServicesCore::ShowInModule(const ComPtr<TEditBuffer>& Buffer, ComPtr<IOTAModule> Module, int32_t Index) {
  auto file = std::find_if(openFiles_.begin(), openFiles_.end(),
                           [&](const TOpenFile& open) { return open.Buffer == Buffer; });
  if (file == openFiles_.end()) {
    openFiles_.push_back({Buffer, {}, false});
    file = std::prev(openFiles_.end());
  }
  const bool wasCurrent = file->Module && modules_->CurrentModule() == file->Module;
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
      if (modules_->IndexOf(Module) >= 0)
        modules_->ReplaceModule(Module, plain);
      else
        modules_->AddModule(plain);
      (file++)->Module = std::move(plain);
    } else {
      file = openFiles_.erase(file);
    }
  }
  modules_->RemoveModule(Module);
  if (!wasCurrent || modules_->CurrentModule()) return;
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
  if (!answers_.empty()) {
    closed.Ok = answers_.front();
    answers_.pop_front();
  } else if (modalAnswerer_) {
    closed.Ok = modalAnswerer_(closed);
  }
  if (modalObserver_) modalObserver_(closed);
  return closed.Ok;
}

int32_t TServicesCore::ShowMessageBox(const TMessageDlgRequest& Request) {
  messageBoxes_.push_back(Request);
  return CloseModal({.MessageBox = &messageBoxes_.back()}) ? mrOk : mrCancel;
}

const char* MessageBoxKind(TMsgDlgType Type) {
  static constexpr const char* Kinds[] = {"warning", "error-box", "information", "confirmation", "message"};
  return Kinds[static_cast<int>(Type)];
}

}  // namespace idehost
