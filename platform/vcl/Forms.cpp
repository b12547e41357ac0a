/*
 * Tracks live forms, lets a form take a class chosen at run time, and reports errors raised in
 * event handlers. TCustomForm's constructor and destructor write straight into Screen's list, so
 * Screen must exist before the first form and outlive the last.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/vcl/PropertyTable.h"
#include "platform/win32/ModuleFile.h"

DEFINE_COMPONENT_CLASS(TCustomForm, TWinControl)
DEFINE_COMPONENT_CLASS(TForm, TCustomForm)
DEFINE_CLASS(TScreen, TComponent)
DEFINE_CLASS(TApplication, TComponent)

TScreen* Screen = new TScreen(nullptr);
TApplication* Application = new TApplication(nullptr);

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  Screen->forms_.push_back(this);
}

TCustomForm::~TCustomForm() {
  std::erase(Screen->forms_, this);
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner), class_(StaticClass()) {}

// The delegated constructor has finished when the class is checked, so a throw here runs the
// destructors and the form leaves Screen's list again.
TForm::TForm(TComponent* AOwner, TClass FormClass) : TForm(AOwner) {
  if (!FormClass || !FormClass->InheritsFrom(StaticClass()))
    throw EInvalidOperation(u"Class " + String(FormClass ? FormClass->Name : u"(none)") +
                            u" is no form class");
  class_ = FormClass;
}

TCustomForm* TScreen::Forms(int Index) const {
  if (Index < 0 || Index >= FormCount()) RaiseListIndexError(Index);
  return forms_[static_cast<size_t>(Index)];
}

String TApplication::Title() const {
  if (titleSet_) return title_;
  const std::optional<std::string> path = ModuleFilePath(nullptr);
  if (!path) return {};
  // Without a separator, npos + 1 wraps to 0 and the whole path is kept. Only the last extension
  // goes: "Tool.v2.exe" gives "Tool.v2".
  const std::string name = path->substr(path->find_last_of("/\\") + 1);
  return Utf8ToString(name.substr(0, name.find_last_of('.')));
}

void TApplication::SetTitle(const String& Value) {
  title_ = Value;
  titleSet_ = true;
}

void TApplication::HandleException(TObject* Sender) {
  const std::exception_ptr error = std::current_exception();
  if (!error) return;
  auto show = [&](const Exception& e) {
    if (onException_)
      onException_(Sender, e);
    else
      std::fprintf(stderr, "error %s: %s\n", StringToUtf8(e.ClassName()).c_str(), e.what());
  };
  // Rethrowing lets the catch clauses sort the error by type: an Exception keeps its class name,
  // anything else is wrapped in a plain one. What OnException itself throws leaves this method.
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    show(e);
  } catch (const std::exception& e) {
    show(Exception(Utf8ToString(e.what())));
  } catch (...) {
    show(Exception(u"Unknown error"));
  }
}

namespace {

[[maybe_unused]] const bool registered =
    (TPropertiesOf<TCustomForm>().Add(u"Caption", &TCustomForm::SetCaption).Register(), true);

}  // namespace
