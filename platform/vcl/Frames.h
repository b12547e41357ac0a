// Frames: window controls whose children come from a form resource of their own class.
#pragma once

#include "platform/vcl/Controls.h"

class TCustomFrame : public TWinControl {
  DECLARE_CLASS(TCustomFrame)
 public:
  explicit TCustomFrame(TComponent* AOwner);

 protected:
  // Reads the frame's layout: the form resource of each class from this one's up to
  // TCustomFrame, ancestors first. The constructor of a frame class with a layout calls it
  // once its own fields exist (the platform does it in the inherited constructor).
  // EResNotFound when no class has one.
  void LoadLayout();
};

class TFrame : public TCustomFrame {
  DECLARE_CLASS(TFrame)
 public:
  using TCustomFrame::TCustomFrame;
};
