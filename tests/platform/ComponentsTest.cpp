#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platformhost/ProcessBindings.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/ErrorLog.h"

namespace {

// A root that publishes two fields, as a form class does.
class TPublishingRoot : public TComponent {
 public:
  using TComponent::TComponent;
  TLabel* lblTitle = nullptr;
  TMenuItem* miOpen = nullptr;

 protected:
  // Ties each name to a pointer member. The member's declared type also limits which components
  // may take the name.
  void Publish(TPublished& Published) override {
    Published.Field(u"lblTitle", lblTitle).Field(u"miOpen", miOpen);
  }
};

TEST(Components, PublishedFieldsFollowTheOwnedComponentOfTheirName) {
  TPublishingRoot root(nullptr);
  auto* label = new TLabel(&root);
  EXPECT_EQ(root.lblTitle, nullptr);
  // Names are matched without regard to case, so this one fills lblTitle.
  label->SetName(u"LBLTITLE");
  EXPECT_EQ(root.lblTitle, label);
  label->SetName(u"lblOther");
  EXPECT_EQ(root.lblTitle, nullptr);
  label->SetName(u"lblTitle");
  // Deleting an owned component takes it from its owner and clears the field, so neither is left
  // pointing at freed memory.
  delete label;
  EXPECT_EQ(root.lblTitle, nullptr);
}

TEST(Components, AFieldOfAnotherClassRefusesTheNameAndNothingChanges) {
  TPublishingRoot root(nullptr);
  auto* item = new TMenuItem(&root);
  item->SetName(u"miOpen");
  auto* label = new TLabel(&root);
  EXPECT_THROW(label->SetName(u"miOpen"), EComponentError);  // taken
  // Frees the name, so the next refusal can come only from the field's type and not from a
  // duplicate.
  delete item;
  EXPECT_THROW(label->SetName(u"miOpen"), EComponentError);  // a TLabel in a TMenuItem field
  EXPECT_EQ(label->Name(), u"");
  EXPECT_EQ(root.miOpen, nullptr);
}

TEST(Components, MovingBetweenOwnersIsRefusedWholeOnADuplicateName) {
  TComponent first(nullptr);
  TComponent second(nullptr);
  auto* moving = new TComponent(&first);
  moving->SetName(u"Shared");
  (new TComponent(&second))->SetName(u"SHARED");
  // The names differ only in case and therefore clash. The check has to come before the component
  // leaves its old owner, or a refusal would leave it with none.
  EXPECT_THROW(second.InsertComponent(moving), EComponentError);
  EXPECT_EQ(moving->Owner(), &first);
  EXPECT_EQ(first.ComponentCount(), 1);

  TPublishingRoot root(nullptr);
  auto* label = new TLabel(&first);
  label->SetName(u"lblTitle");
  // The label already has its name, so the change of owner alone must fill the field, and moving
  // it back must clear it.
  root.InsertComponent(label);
  EXPECT_EQ(root.lblTitle, label);
  first.InsertComponent(label);
  EXPECT_EQ(root.lblTitle, nullptr);
}

TEST(Components, FreeNotificationTellsEachSideOnce) {
  TPopupMenu popup(nullptr);
  auto images = std::make_unique<TImageList>(nullptr);
  popup.SetImages(images.get());
  // The popup still refers to the list here; the list's destruction must reset that reference.
  images.reset();
  EXPECT_EQ(popup.Images(), nullptr);

  // The other way round: the image list must not tell a freed popup.
  auto other = std::make_unique<TPopupMenu>(nullptr);
  // Outlives the popup in other, so a link left behind would be followed when this list is
  // destroyed at the end of the test.
  TImageList kept(nullptr);
  other->SetImages(&kept);
  other.reset();
  // Set and cleared again: kept is declared after popup and so destroyed before it, and by then no
  // link between them should remain.
  popup.SetImages(&kept);
  popup.SetImages(nullptr);
}

TEST(Screen, FormsAreListedInCreationOrderWhileTheyLive) {
  // Other forms may already exist, so the indexes below count from here.
  const int before = Screen->FormCount();
  auto first = std::make_unique<TForm>(nullptr);
  auto second = std::make_unique<TForm>(nullptr);
  auto third = std::make_unique<TForm>(nullptr);
  ASSERT_EQ(Screen->FormCount(), before + 3);
  EXPECT_EQ(Screen->Forms(before), first.get());
  EXPECT_EQ(Screen->Forms(before + 2), third.get());
  second.reset();
  ASSERT_EQ(Screen->FormCount(), before + 2);
  // The third form moves down from before + 2 to before + 1, which leaves before + 2 out of range.
  EXPECT_EQ(Screen->Forms(before + 1), third.get());
  EXPECT_THROW(Screen->Forms(before + 2), EListError);
}

TEST(Screen, AFormCanHaveAClassMadeAtRunTime) {
  static const TMetaClass editWindow{u"teditwindow", TForm::StaticClass(), nullptr};
  TForm form(nullptr, &editWindow);
  EXPECT_EQ(form.ClassName(), u"teditwindow");
  EXPECT_TRUE(form.InheritsFrom(TForm::StaticClass()));
  EXPECT_TRUE(form.InheritsFrom(TCustomForm::StaticClass()));

  // The name differs from the first one only in case; what rules it out is its ancestor,
  // TComponent, which is not a form class.
  static const TMetaClass notAForm{u"TEditWindow", TComponent::StaticClass(), nullptr};
  const int before = Screen->FormCount();
  EXPECT_THROW(TForm(nullptr, &notAForm), EInvalidOperation);
  // A constructor that throws must not leave a half-built form in the list.
  EXPECT_EQ(Screen->FormCount(), before);
}

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { bindings.BindExceptionHandler(TExceptionEvent(&log, &TErrorLog::Record)); }
  // Declared before bindings and so destroyed after it: the handler's target lives as long as the
  // bindings do.
  TErrorLog log;
  TProcessBindings bindings;
};

TEST_F(ApplicationTest, HandleExceptionPassesTheErrorBeingHandled) {
  TComponent sender(nullptr);
  try {
    throw EListError(u"List index out of bounds (3)");
  } catch (...) {
    // Only the sender is passed. The error is the one being handled at that moment, so the call
    // belongs inside a catch block.
    Application->HandleException(&sender);
  }
  try {
    throw std::runtime_error("disk full");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  Application->HandleException(&sender);  // nothing is being handled
  // An exception that is not one of the library's classes is reported under the name Exception
  // with its what() text. The third call adds no entry.
  EXPECT_EQ(log.texts,
            (std::vector<String>{u"EListError: List index out of bounds (3)", u"Exception: disk full"}));
  EXPECT_EQ(log.senders, (std::vector<TObject*>{&sender, nullptr}));
}

TEST_F(ApplicationTest, HandleErrorsOfGuardsAStepWhateverItThrows) {
  TComponent sender(nullptr);
  int ran = 0;
  // True means the step ran to its end; false means it threw and the error went to the handler.
  EXPECT_TRUE(Application->HandleErrorsOf(&sender, [&] { ++ran; }));
  EXPECT_FALSE(
      Application->HandleErrorsOf(&sender, [] { throw EListError(u"List index out of bounds (3)"); }));
  EXPECT_FALSE(Application->HandleErrorsOf(nullptr, [] { throw 42; }));  // no exception class at all
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(log.texts,
            (std::vector<String>{u"EListError: List index out of bounds (3)", u"Exception: Unknown error"}));
  EXPECT_EQ(log.senders, (std::vector<TObject*>{&sender, nullptr}));
}

// Uses no fixture, so no handler is bound and the error is written as one line with its class and
// message.
TEST(Application, WithoutAHandlerErrorsGoToStandardError) {
  testing::internal::CaptureStderr();
  try {
    throw EConvertError(u"'x' is not a valid integer value");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error EConvertError: 'x' is not a valid integer value\n");
}

TEST(Application, TitleIsTheExecutablesNameUntilSet) {
  TApplication application(nullptr);
  EXPECT_EQ(application.Title(), u"tracepin_tests");
  // An empty title counts as set and does not bring back the executable's name.
  application.SetTitle(u"");
  EXPECT_EQ(application.Title(), u"");
}

// Lime with a stripe in every even column: red at each multiple of 16, else blue.
void PaintStripes(TBitmap& bitmap, int32_t width, int32_t height) {
  bitmap.SetSize(width, height, clLime);
  for (int32_t x = 0; x < width; x += 2)
    for (int32_t y = 0; y < height; ++y) bitmap.SetPixel(x, y, x % 16 == 0 ? clRed : clBlue);
}

TEST(ImageList, AddMaskedKeepsItsOwnCopyWithTheMaskTransparent) {
  TImageList images(nullptr);
  EXPECT_EQ(images.Width(), 16);
  EXPECT_EQ(images.Height(), 16);
  TBitmap bitmap;
  PaintStripes(bitmap, 16, 16);
  EXPECT_EQ(images.AddMasked(&bitmap, clLime), 0);
  // Changes the bitmap after the first add: picture 0 must stay red there while picture 1 gets the
  // white.
  bitmap.SetPixel(0, 0, clWhite);
  EXPECT_EQ(images.AddMasked(&bitmap, clLime), 1);
  ASSERT_EQ(images.Count(), 2);
  EXPECT_EQ(images.Pixel(0, 0, 0), clRed);
  EXPECT_EQ(images.Pixel(1, 0, 0), clWhite);
  EXPECT_EQ(images.Pixel(0, 2, 15), clBlue);
  EXPECT_FALSE(images.IsTransparent(0, 2, 15));
  EXPECT_TRUE(images.IsTransparent(0, 1, 15));
  // Index 2 is one past the last picture, and column 16 below is one past the last column.
  EXPECT_THROW(images.Pixel(2, 0, 0), EInvalidOperation);
  EXPECT_THROW(images.Pixel(0, 16, 0), EInvalidOperation);
}

TEST(ImageList, AWideBitmapIsCutIntoPicturesOfTheListsSize) {
  TImageList images(nullptr);
  TBitmap strip;
  PaintStripes(strip, 40, 20);  // two whole pictures; the rest is left out
  // Width 40 gives two pictures of 16 with 8 columns over, and of the 20 rows the last 4 are
  // dropped. The result is the index of the first picture added, not the last.
  EXPECT_EQ(images.AddMasked(&strip, clLime), 0);
  ASSERT_EQ(images.Count(), 2);
  EXPECT_EQ(images.Pixel(1, 0, 0), clRed);  // column 16 of the strip
  EXPECT_EQ(images.Pixel(1, 2, 0), clBlue);

  TBitmap small;
  PaintStripes(small, 8, 16);
  // Eight columns do not make one whole picture of 16, so the call throws and adds nothing.
  EXPECT_THROW(images.AddMasked(&small, clLime), EInvalidOperation);
  EXPECT_THROW(images.AddMasked(nullptr, clLime), EInvalidOperation);
  EXPECT_EQ(images.Count(), 2);
  // A new width empties the list, since its pictures have the old size. The narrow bitmap then
  // fits exactly.
  images.SetWidth(8);
  EXPECT_EQ(images.Count(), 0);
  EXPECT_EQ(images.AddMasked(&small, clLime), 0);
}

}  // namespace
