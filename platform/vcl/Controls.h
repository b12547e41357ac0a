// Controls: components with a place on screen inside a parent window control, which lays
// out its aligned children.
#pragma once

#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;

class TControl;
class TWinControl;

// The space kept around a control that is aligned with margins; 3 on each side by default.
class TMargins {
 public:
  explicit TMargins(TControl& Control) : control_(Control) {}
  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Right() const { return right_; }
  int32_t Bottom() const { return bottom_; }
  void SetLeft(int32_t Value) { Change(left_, Value); }
  void SetTop(int32_t Value) { Change(top_, Value); }
  void SetRight(int32_t Value) { Change(right_, Value); }
  void SetBottom(int32_t Value) { Change(bottom_, Value); }

 private:
  void Change(int32_t& Side, int32_t Value);

  TControl& control_;
  int32_t left_ = 3;
  int32_t top_ = 3;
  int32_t right_ = 3;
  int32_t bottom_ = 3;
};

class TControl : public TComponent {
  DECLARE_CLASS(TControl)
 public:
  explicit TControl(TComponent* AOwner);
  // Leaves the parent's list of controls.
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  // The parent window control lists this one among its controls (it does not own it, but
  // frees it with itself). A control cannot be its own ancestor.
  void SetParent(TWinControl* AParent);
  // EInvalidOperation when Value is no window control.
  void SetParentComponent(TComponent* Value) override;

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetLeft(int32_t Value) { SetBounds(Value, top_, width_, height_); }
  void SetTop(int32_t Value) { SetBounds(left_, Value, width_, height_); }
  void SetWidth(int32_t Value) { SetBounds(left_, top_, Value, height_); }
  void SetHeight(int32_t Value) { SetBounds(left_, top_, width_, Value); }
  // Negative sizes count as 0.
  virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign Value);
  bool AlignWithMargins() const { return alignWithMargins_; }
  void SetAlignWithMargins(bool Value);
  TMargins* Margins() { return &margins_; }
  const TMargins* Margins() const { return &margins_; }

  bool Visible() const { return visible_; }
  void SetVisible(bool Value);

  // Changes made through Font() stay with this control; SetFont also reaches the children
  // that take their parent's font.
  TFont* Font() { return &font_; }
  const TFont* Font() const { return &font_; }
  void SetFont(const TFont& Value);
  // While true the control takes its parent's font, now and whenever the parent's changes.
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool Value);

 protected:
  // Asks the parent to lay out its aligned controls again, this one first among equals.
  void RequestAlign();
  virtual void Resized() {}
  // This control's font was set, or taken from its parent.
  virtual void FontChanged() {}

 private:
  friend class TWinControl;
  friend class TMargins;
  // Moves the control without asking the parent for a new layout (the layout itself does).
  void PlaceAt(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  // Needs a parent: its font becomes this control's.
  void TakeParentFont();

  TWinControl* parent_ = nullptr;
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  TAlign align_ = alNone;
  bool alignWithMargins_ = false;
  TMargins margins_{*this};
  bool visible_ = true;
  TFont font_;
  bool parentFont_ = true;
};

// A control that is a window of its own: it holds child controls and lays out the aligned
// ones, alTop first, then alBottom, alLeft, alRight and alClient in the space left.
//
// Layout needs a window: a form has one, and a window control gets one when it is placed in
// a control that has one. Until then its controls keep the bounds they were given (a frame
// read from a form resource keeps the bounds stored there) and the layout waits.
class TWinControl : public TControl {
  DECLARE_CLASS(TWinControl)
 public:
  explicit TWinControl(TComponent* AOwner);
  // Frees the child controls with the window, as the platform does.
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int Index) const;

  // The position among the parent's window controls in tab order, from 0; -1 without a
  // parent. A value out of range moves the control to the end. While the form reader reads
  // the parent, positions are kept as given and sorted once the form is read.
  int32_t TabOrder() const;
  void SetTabOrder(int32_t Value);

  bool HasWindow() const;
  int32_t ClientWidth() const { return Width(); }
  int32_t ClientHeight() const { return Height(); }

  // Calls nest; the layout waits until the last EnableAlign.
  void DisableAlign();
  void EnableAlign();
  void Realign();

 protected:
  // Forms have a window from the start.
  virtual bool IsWindowOwner() const { return false; }
  void Resized() override;
  void FontChanged() override;
  void Loaded() override;

 private:
  friend class TControl;
  // Wider than a position, so that sizes and margins from a form never overflow as they add up.
  struct TAlignRect {
    int64_t Left, Top, Right, Bottom;
  };
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // Lays out now if there is a window and layout is enabled, else remembers to.
  void AlignControl(TControl* AControl);
  // AControl, if given, goes first among controls of equal place.
  void AlignControls(TControl* AControl);
  // The visible controls aligned Kind, in the order they are placed.
  std::vector<TControl*> AlignOrder(TAlign Kind, TControl* AControl) const;
  // Places Control at the Kind side of Rect and takes that space out of Rect; alClient fills
  // what is left.
  static void PlaceAligned(TAlign Kind, TControl& Control, TAlignRect& Rect);
  // The window came: lay out this control and the window controls inside it.
  void WindowCreated();
  bool IsLoading() const { return ComponentState().Contains(csLoading); }
  std::vector<TWinControl*> TabList() const;
  static void Renumber(const std::vector<TWinControl*>& TabList);

  std::vector<TControl*> controls_;
  int32_t tabOrder_ = -1;  // as given while unplaced or loading; else the position
  int alignDisabled_ = 0;
  bool alignmentNeeded_ = false;
  bool aligning_ = false;
};
