/*
 * Builds the IDE's services, keeps a record for each open file that pairs its edit buffer with its
 * module, and answers modal dialogs in place of a user. Opening looks the name up first, then
 * reuses the record or adds one, and ends in BringToFront, so the current module and the top
 * buffer change together. Breakpoint dialogs and message boxes both end in CloseModal, which uses
 * up the queued answers from the front.
 */
#include "host/EditorHost.h"

namespace idehost {

TEditorHost::TEditorHost(THostServices Offered)
    : services_(new TIDEServices()),
      modules_(new TModuleServices()),
      editors_(new TEditorServices()),
      debugger_(new TDebuggerServices()),
      messages_(new TMessageServices()),
      aboutBox_(new TAboutBoxServices()) {
  if (Offered.Contains(THostService::hsModuleServices)) services_->Offer<IOTAModuleServices>(modules_);
  if (Offered.Contains(THostService::hsEditorServices)) services_->Offer<IOTAEditorServices>(editors_);
  if (Offered.Contains(THostService::hsDebuggerServices)) services_->Offer<IOTADebuggerServices>(debugger_);
  if (Offered.Contains(THostService::hsMessageServices)) services_->Offer<IOTAMessageServices>(messages_);
  if (Offered.Contains(THostService::hsAboutBoxServices)) services_->Offer<IOTAAboutBoxServices>(aboutBox_);
  // This hook and the message handler capture this, so the destructor unsets both before the
  // members go.
  debugger_->SetDialogHook([this](TBreakpoint& breakpoint, bool) { return CloseModal({.Breakpoint = &breakpoint}); });
  SetMessageDlgHandler([this](const TMessageDlgRequest& request) { return ShowMessageBox(request); });
  BorlandIDEServices = ComPtr<IBorlandIDEServices>(services_);
}

TEditorHost::~TEditorHost() {
  // The global may point to another host's services by now; those are left alone.
  if (BorlandIDEServices.get() == services_.get()) BorlandIDEServices.reset();
  SetMessageDlgHandler({});
  debugger_->SetDialogHook({});
  services_->Clear();
  openFiles_.clear();
  modules_->Clear();
  editors_->SetTopBuffer({});
  debugger_->Clear();
}

ComPtr<TEditBuffer> TEditorHost::Open(const String& FileName) {
  // A file that is open already is not read again, so edits in its buffer survive a second Open.
  if (const TOpenFile* file = FindOpenFile(FileName)) return BringToFront(*file);
  ComPtr<TEditBuffer> buffer(new TEditBuffer(FileName));
  buffer->LoadFromFile(FileName);
  return AddOpenFile(std::move(buffer));
}

ComPtr<TEditBuffer> TEditorHost::OpenText(const String& FileName, std::string Text) {
  if (const TOpenFile* file = FindOpenFile(FileName)) {
    file->Buffer->SetText(std::move(Text));
    return BringToFront(*file);
  }
  return AddOpenFile(ComPtr<TEditBuffer>(new TEditBuffer(FileName, std::move(Text))));
}

ComPtr<TEditBuffer> TEditorHost::FindBuffer(const String& FileName) const {
  const TOpenFile* file = FindOpenFile(FileName);
  return file ? file->Buffer : ComPtr<TEditBuffer>();
}

const TEditorHost::TOpenFile* TEditorHost::FindOpenFile(const String& FileName) const {
  for (const TOpenFile& file : openFiles_)
    if (SameText(file.Buffer->GetFileName(), FileName)) return &file;
  return nullptr;
}

ComPtr<TEditBuffer> TEditorHost::AddOpenFile(ComPtr<TEditBuffer> Buffer) {
  ComPtr<TModule> module(new TModule(Buffer->GetFileName()));
  module->AddFileEditor(Buffer);
  // The module must be listed before BringToFront, because SetCurrentModule throws for one that is
  // not.
  modules_->AddModule(module);
  openFiles_.push_back({std::move(Buffer), std::move(module)});
  return BringToFront(openFiles_.back());
}

ComPtr<TEditBuffer> TEditorHost::BringToFront(const TOpenFile& File) {
  modules_->SetCurrentModule(File.Module);
  editors_->SetTopBuffer(File.Buffer);
  return File.Buffer;
}

bool TEditorHost::CloseModal(const TModalEvent& Event) {
  TModalEvent closed = Event;
  // With no answer queued, closed.Ok keeps the value the event came with.
  if (!answers_.empty()) {
    closed.Ok = answers_.front();
    answers_.pop_front();
  }
  if (modalObserver_) modalObserver_(closed);
  return closed.Ok;
}

int32_t TEditorHost::ShowMessageBox(const TMessageDlgRequest& Request) {
  messageBoxes_.push_back(Request);
  return CloseModal({.MessageBox = &messageBoxes_.back()}) ? mrOk : mrCancel;
}

}  // namespace idehost
