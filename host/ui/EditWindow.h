// The IDE's code-editor window: a form of class "TEditWindow" whose popup menu
// "EditorLocalMenu" holds the editor's own items, with their images.
#pragma once

#include <memory>

#include "host/services/ServicesCore.h"
#include "platform/vcl/ActnPopup.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

namespace idehost {

class TEditWindow {
 public:
  // The editor's own items act on the services' top buffer; without services they do nothing.
  explicit TEditWindow(TServicesCore* Services = nullptr);
  ~TEditWindow();
  TEditWindow(const TEditWindow&) = delete;
  TEditWindow& operator=(const TEditWindow&) = delete;

  TForm& Form() const { return *form_; }
  TPopupActionBar& Popup() const { return *popup_; }

  static TClass EditWindowClass();

 private:
  std::unique_ptr<TForm> form_;  // owns the popup and the image list
  TPopupActionBar* popup_;
};

}  // namespace idehost
