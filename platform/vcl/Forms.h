// Forms, the screen's list of them, and the application: its title, its handling of errors
// raised in event handlers, and the simulated clock its timers run on.
#pragma once

#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/SimulatedClock.h"

// A top-level window. It joins Screen's forms when it is created and leaves when it goes.
class TCustomForm : public TWinControl {
  DECLARE_CLASS(TCustomForm)
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& Value) { caption_ = Value; }

 protected:
  bool IsWindowOwner() const override { return true; }

 private:
  String caption_;
};

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* AOwner);
  // A form whose class is FormClass, a class made at run time (the host's editor window is
  // a form of class "TEditWindow"); EInvalidOperation unless it derives from TForm's.
  // FormClass must outlive the form.
  TForm(TComponent* AOwner, TClass FormClass);

  static TClass StaticClass();
  TClass ClassType() const override { return class_; }

 private:
  TClass class_;
};

class TScreen : public TComponent {
  DECLARE_CLASS(TScreen)
 public:
  using TComponent::TComponent;

  // The open forms in the order they were created.
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int Index) const;  // EListError out of range

 private:
  friend class TCustomForm;
  std::vector<TCustomForm*> forms_;
};

// Sender is the object whose event raised the error.
using TExceptionEvent = TMethod<TObject*, const Exception&>;

class TApplication : public TComponent {
  DECLARE_CLASS(TApplication)
 public:
  using TComponent::TComponent;

  // The executable's name without its extension until a title is set.
  String Title() const;
  void SetTitle(const String& Value);

  // Called inside a catch block: hands the error being handled to OnException, or, with
  // no handler, writes "error CLASS: MESSAGE" to stderr. Outside a catch block it does nothing.
  void HandleException(TObject* Sender);
  // Runs Step and hands whatever error it raises to HandleException, as the IDE guards each
  // call it makes into a plug-in; true when Step ended without one.
  template <class F>
  bool HandleErrorsOf(TObject* Sender, F&& Step) {
    try {
      Step();
      return true;
    } catch (...) {
      HandleException(Sender);
      return false;
    }
  }
  void SetOnException(TExceptionEvent Value) { onException_ = std::move(Value); }

  TSimulatedClock& Clock() { return clock_; }
  // Lets time pass on the clock: the timers due meanwhile fire in time order; an error in
  // a tick goes to HandleException and time goes on.
  void AdvanceTime(uint32_t Milliseconds) { clock_.Advance(Milliseconds); }

 private:
  String title_;
  bool titleSet_ = false;
  TExceptionEvent onException_;
  TSimulatedClock clock_;
};

// One of each for the whole process, shared by the host and every plug-in; never freed.
extern TScreen* Screen;
extern TApplication* Application;
