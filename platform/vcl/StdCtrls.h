// Standard controls: labels that show a caption and edit boxes that hold a line of text.
#pragma once

#include "platform/vcl/Controls.h"

class TLabel : public TControl {
  DECLARE_CLASS(TLabel)
 public:
  explicit TLabel(TComponent* AOwner);

  const String& Caption() const { return caption_; }
  void SetCaption(const String& Value) { caption_ = Value; }

 private:
  String caption_;
};

class TEdit : public TWinControl {
  DECLARE_CLASS(TEdit)
 public:
  explicit TEdit(TComponent* AOwner);

  const String& Text() const { return text_; }
  // A new text, set by code or typed by the user, raises OnChange.
  void SetText(const String& Value);
  const TNotifyEvent& OnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent Value) { onChange_ = std::move(Value); }

 protected:
  virtual void Change();

 private:
  String text_;
  TNotifyEvent onChange_;
};
