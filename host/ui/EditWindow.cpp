#include "host/ui/EditWindow.h"

namespace idehost {

namespace {
// The editor's own items, each with a small picture of one colour and the command it runs.
struct TOwnItem {
  const char16_t* Name;
  const char16_t* Caption;
  TColor Colour;
  void (TServicesCore::*Command)();
};
constexpr TOwnItem OwnItems[] = {
    {u"ecCut", u"Cu&t", clRed, &TServicesCore::Cut},
    {u"ecCopy", u"&Copy", clBlue, &TServicesCore::Copy},
    {u"ecPaste", u"&Paste", clGreen, &TServicesCore::Paste},
    {u"ecToggleBreakpoint", u"Toggle &Breakpoint", clMaroon, &TServicesCore::ToggleBreakpoint},
};

// The IDE's items run their command themselves and bind no OnClick, which only a plug-in's
// items have.
class TOwnMenuItem : public TMenuItem {
 public:
  TOwnMenuItem(TComponent* Owner, TServicesCore* Services, void (TServicesCore::*Command)())
      : TMenuItem(Owner), services_(Services), command_(Command) {}
  void Click() override {
    if (services_) (services_->*command_)();
  }

 private:
  TServicesCore* services_;
  void (TServicesCore::*command_)();
};

// Returns the new image's index. The border of three pixels keeps the mask colour and so becomes
// transparent; in a 16 x 16 list the square covers pixels 3 to 12. An item coloured clFuchsia
// would vanish.
int32_t AddSquareImage(TImageList& Images, TColor Colour) {
  TBitmap picture;
  picture.SetSize(Images.Width(), Images.Height(), clFuchsia);
  for (int32_t y = 3; y < Images.Height() - 3; ++y)
    for (int32_t x = 3; x < Images.Width() - 3; ++x) picture.SetPixel(x, y, Colour);
  return Images.AddMasked(&picture, clFuchsia);
}
}  // namespace

TClass TEditWindow::EditWindowClass() {
  // Static, so each call returns the same pointer and it stays valid for the forms made with it.
  static const TMetaClass meta{u"TEditWindow", TForm::StaticClass(), nullptr};
  return &meta;
}

TEditWindow::TEditWindow(TServicesCore* Services) : form_(std::make_unique<TForm>(nullptr, EditWindowClass())) {
  form_->SetName(u"EditWindow_0");
  form_->SetCaption(u"Code Editor");
  auto* images = new TImageList(form_.get());
  images->SetName(u"EditorImages");
  popup_ = new TPopupActionBar(form_.get());
  popup_->SetName(u"EditorLocalMenu");
  popup_->SetImages(images);
  for (const TOwnItem& own : OwnItems) {
    auto* item = new TOwnMenuItem(popup_, Services, own.Command);
    item->SetName(own.Name);
    item->SetCaption(own.Caption);
    item->SetImageIndex(AddSquareImage(*images, own.Colour));
    popup_->Items()->Add(item);
  }
}

TEditWindow::~TEditWindow() = default;

}  // namespace idehost
