#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "host/services/Branding.h"
#include "host/services/ServicesObject.h"
#include "platformhost/LiveObjects.h"
#include "platformhost/ProcessBindings.h"
#include "ide/ToolsAPI.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "source/Tracepin.AboutBox.h"
#include "source/Tracepin.Common.h"
#include "source/Tracepin.SplashScreen.h"
#include "tests/support/SvgPictures.h"

namespace {

LONG BitmapWidth(HBITMAP bitmap) {
  BITMAP info{};
  // A handle that is not a bitmap gives -1, which no expected width can match.
  return GetObjectW(bitmap, sizeof info, &info) ? info.bmWidth : -1;
}

// Splash screen and About box that record their calls and, as the IDE does, own the
// bitmaps handed to them.
class TRecordingSplashScreen : public TInterfaced<IOTASplashScreenServices> {
 public:
  struct TCall {
    String Caption;
    HBITMAP Bitmap;
    bool IsUnRegistered;
    String LicenseStatus;
    String SKUName;
  };
  ~TRecordingSplashScreen() override {
    // Frees the bitmaps only here, so a test can still measure them as long as it holds the
    // recorder.
    for (const TCall& call : Calls) DeleteObject(call.Bitmap);
  }
  void AddPluginBitmap(const String& Caption, HBITMAP Bitmap, bool IsUnRegistered,
                       const String& LicenseStatus, const String& SKUName) override {
    Calls.push_back({Caption, Bitmap, IsUnRegistered, LicenseStatus, SKUName});
  }
  std::vector<TCall> Calls;
};

class TRecordingAboutBox : public TInterfaced<IOTAAboutBoxServices> {
 public:
  struct TCall {
    String Title;
    String Description;
    HBITMAP Image;
    bool IsUnRegistered;
    String LicenseStatus;
    String SKUName;
    int32_t Reserved;
  };
  // The index is the answer to each AddPluginInfo call, so a test chooses what the plug-in has to
  // remember, a negative number included.
  explicit TRecordingAboutBox(int32_t index) : index_(index) {}
  ~TRecordingAboutBox() override {
    for (const TCall& call : Added) DeleteObject(call.Image);
  }
  int32_t AddPluginInfo(const String& Title, const String& Description, HBITMAP Image, bool IsUnRegistered,
                        const String& LicenseStatus, const String& SKUName, int32_t Reserved) override {
    Added.push_back({Title, Description, Image, IsUnRegistered, LicenseStatus, SKUName, Reserved});
    return index_;
  }
  void RemovePluginInfo(int32_t Index) override { Removed.push_back(Index); }
  std::vector<TCall> Added;
  std::vector<int32_t> Removed;

 private:
  int32_t index_;
};

// Binds the IDE's globals for one test, none at first, and puts the title back afterwards.
class Branding : public testing::Test {
 protected:
  void SetUp() override {
    savedTitle_ = Application->Title();
    // The plug-in's title ends with the application's title, so a fixed one makes the expected
    // texts independent of the test program.
    Application->SetTitle(u"IDE Host");
    // AboutBoxIndex outlives a test. Without the reset here and in TearDown, an entry left by one
    // test could be removed in the next.
    AboutBoxIndex = -1;
    bitmapsBefore_ = LiveBitmapCount();
  }
  void TearDown() override {
    AboutBoxIndex = -1;
    Application->SetTitle(savedTitle_);
  }

  // Offers an About box that answers AddPluginInfo with index.
  ComPtr<TRecordingAboutBox> OfferAboutBox(int32_t index) {
    ComPtr<TRecordingAboutBox> aboutBox(new TRecordingAboutBox(index));
    // The recorder becomes reachable in two steps: services_ learns to answer for the interface,
    // and the bindings then publish services_ as the IDE's services. The returned reference lets
    // the test read the calls.
    services_->Offer(ComPtr<IOTAAboutBoxServices>(aboutBox));
    bindings_.BindServices(ComPtr<IBorlandIDEServices>(services_));
    return aboutBox;
  }
  // Compares with the count taken in SetUp, so bitmaps that existed before the test do not matter.
  bool NoBitmapLeft() const { return LiveBitmapCount() == bitmapsBefore_; }

  TProcessBindings bindings_;
  ComPtr<idehost::TServicesObject> services_{new idehost::TServicesObject};

 private:
  String savedTitle_;
  size_t bitmapsBefore_ = 0;
};

// Release 0 puts a blank where the letter would stand, hence two spaces before "for". 1 to 26 give
// a to z, and from 27 on the letter is left out altogether, leaving one space.
TEST_F(Branding, TitleLetterForEachRelease) {
  const struct {
    int32_t Release;
    const char16_t* Title;
  } cases[] = {{0, u"Tracepin 1.1  for IDE Host"},
               {1, u"Tracepin 1.1a for IDE Host"},
               {26, u"Tracepin 1.1z for IDE Host"},
               {27, u"Tracepin 1.1 for IDE Host"},
               {65535, u"Tracepin 1.1 for IDE Host"}};
  for (const auto& c : cases) EXPECT_EQ(PluginTitle(1, 1, c.Release, u"IDE Host"), c.Title) << c.Release;
}

TEST_F(Branding, LicenceAndSKUShowTheWholeVersion) {
  EXPECT_EQ(LicenceStatusText(1, 1, 0, 113), u"Version 1.1.0.113");
  // Without a version resource every number is 0.
  EXPECT_EQ(PluginTitle(0, 0, 0, u"IDE Host"), u"Tracepin 0.0  for IDE Host");
  EXPECT_EQ(LicenceStatusText(0, 0, 0, 0), u"Version 0.0.0.0");
  EXPECT_EQ(SKUText(0, 0, 0, 0), u"SKU Build 0.0.0.0");
  // 65535 is the largest value a 16-bit version field can hold; it must appear as it is and not as
  // -1.
  EXPECT_EQ(LicenceStatusText(65535, 2, 65535, 65535), u"Version 65535.2.65535.65535");
  EXPECT_EQ(SKUText(1, 1, 65535, 65535), u"SKU Build 1.1.65535.65535");
}

TEST_F(Branding, ReadsTheModulesOwnVersion) {
  int32_t major = -1, minor = -1, release = -1, build = -1;
  ReadVersionNumbers(major, minor, release, build);
  EXPECT_EQ(std::vector<int32_t>({major, minor, release, build}), std::vector<int32_t>({TRACEPIN_VERSION_NUMBERS}));
}

TEST_F(Branding, SplashScreenEntry) {
  ComPtr<TRecordingSplashScreen> splash(new TRecordingSplashScreen);
  bindings_.BindSplashScreenServices(ComPtr<IOTASplashScreenServices>(splash));
  AddSplashScreenEntry();
  ASSERT_EQ(splash->Calls.size(), 1u);
  const TRecordingSplashScreen::TCall& call = splash->Calls[0];
  EXPECT_EQ(call.Caption, u"Tracepin " TRACEPIN_VERSION_MAJOR_MINOR "  for IDE Host");
  EXPECT_EQ(BitmapWidth(call.Bitmap), 24);
  EXPECT_FALSE(call.IsUnRegistered);
  EXPECT_EQ(call.LicenseStatus, u"Version " TRACEPIN_VERSION);
  EXPECT_EQ(call.SKUName, u"");
}

// No splash screen service is bound here, so nobody would take over a bitmap: the call must end
// without an error and without leaving one.
TEST_F(Branding, NoSplashScreenNoEntryAndNoBitmapLeft) {
  AddSplashScreenEntry();
  EXPECT_TRUE(NoBitmapLeft());
}

TEST_F(Branding, AboutBoxEntryAddedAndRemoved) {
  const ComPtr<TRecordingAboutBox> aboutBox = OfferAboutBox(7);
  AddAboutBoxEntry();
  ASSERT_EQ(aboutBox->Added.size(), 1u);
  const TRecordingAboutBox::TCall& call = aboutBox->Added[0];
  EXPECT_EQ(call.Title, u"Tracepin " TRACEPIN_VERSION_MAJOR_MINOR "  for IDE Host");
  EXPECT_EQ(call.Description, u"An IDE plug-in to added CodeSite debugging via Breakpoints.");
  EXPECT_EQ(BitmapWidth(call.Image), 48);
  EXPECT_FALSE(call.IsUnRegistered);
  EXPECT_EQ(call.LicenseStatus, u"Version " TRACEPIN_VERSION);
  EXPECT_EQ(call.SKUName, u"SKU Build " TRACEPIN_VERSION);
  EXPECT_EQ(call.Reserved, 0);
  EXPECT_EQ(AboutBoxIndex, 7);

  RemoveAboutBoxEntry();
  RemoveAboutBoxEntry();  // the entry is gone: nothing more to remove
  EXPECT_EQ(aboutBox->Removed, std::vector<int32_t>{7});
  EXPECT_EQ(AboutBoxIndex, -1);
}

TEST_F(Branding, NothingRemovedUnlessAnEntryWasAdded) {
  // No services at start-up: no entry, and no bitmap left behind.
  AddAboutBoxEntry();
  EXPECT_EQ(AboutBoxIndex, -1);
  EXPECT_TRUE(NoBitmapLeft());
  // The service appears only after the failed attempt. As AboutBoxIndex is still -1, removing must
  // not call it. The answer -2 is used later to tell a stored index from the initial -1.
  const ComPtr<TRecordingAboutBox> aboutBox = OfferAboutBox(-2);
  RemoveAboutBoxEntry();
  EXPECT_TRUE(aboutBox->Removed.empty());

  // An entry the IDE gave a negative index is not removed either.
  AddAboutBoxEntry();
  // The index is stored as it came; the test for a negative value happens on removal.
  EXPECT_EQ(AboutBoxIndex, -2);
  RemoveAboutBoxEntry();
  EXPECT_TRUE(aboutBox->Removed.empty());
}

// Differs from having no services at all, which passes silently: here the services exist but do
// not answer for the About box, and the cast raises. The index and the bitmap count must be as
// before the call.
TEST_F(Branding, ServicesWithoutAboutBoxFailTheCast) {
  bindings_.BindServices(ComPtr<IBorlandIDEServices>(services_));
  EXPECT_THROW(AddAboutBoxEntry(), EIntfCastError);
  EXPECT_EQ(AboutBoxIndex, -1);
  EXPECT_TRUE(NoBitmapLeft());
}

TEST_F(Branding, TheAboutBoxPictureShowsEachEntryWithItsWholeBitmap) {
  ComPtr<idehost::TAboutBoxServices> aboutBox(new idehost::TAboutBoxServices);
  services_->Offer(ComPtr<IOTAAboutBoxServices>(aboutBox));
  bindings_.BindServices(ComPtr<IBorlandIDEServices>(services_));
  AddAboutBoxEntry();
  aboutBox->AddPluginInfo(u"Other <b> & co", u"", nullptr, false, u"", u"", 0);
  const std::string svg = idehost::AboutBoxSvg(aboutBox->Entries());

  EXPECT_NE(svg.find("xml:space=\"preserve\">Tracepin " TRACEPIN_VERSION_MAJOR_MINOR "  for IDE Host<"), std::string::npos);
  EXPECT_NE(svg.find(">An IDE plug-in to added CodeSite debugging via Breakpoints.<"), std::string::npos);
  EXPECT_NE(svg.find(">Version " TRACEPIN_VERSION "  SKU Build " TRACEPIN_VERSION "<"), std::string::npos);
  EXPECT_NE(svg.find(">Other &lt;b&gt; &amp; co<"), std::string::npos);
  // The bitmap is drawn as runs of one row each: together they cover its 48 x 48 pixels,
  // starting at the lime corner.
  const std::regex run(R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="(#[0-9a-f]{6})"/>)re");
  long pixels = 0;
  std::string cornerColour;
  for (std::sregex_iterator match(svg.begin(), svg.end(), run), end; match != end; ++match) {
    pixels += std::stol((*match)[3]);
    if (cornerColour.empty()) cornerColour = (*match)[4];
  }
  EXPECT_EQ(pixels, 48 * 48);
  EXPECT_EQ(cornerColour, "#00ff00");
  RemoveAboutBoxEntry();
}

TEST_F(Branding, TheAboutBoxPictureCutsALongTitleAtItsEntry) {
  const ComPtr<idehost::TAboutBoxServices> aboutBox(new idehost::TAboutBoxServices);
  // Far more wide letters than a line can show, so the texts would run out of the picture if they
  // were not clipped.
  const std::string title(200, 'W'), description(300, 'm');
  aboutBox->AddPluginInfo(Utf8ToString(title), Utf8ToString(description), nullptr, false, u"", u"", 0);
  const std::string svg = idehost::AboutBoxSvg(aboutBox->Entries());
  std::smatch size;
  ASSERT_TRUE(std::regex_search(svg, size, std::regex(R"re(<svg [^>]*width="(\d+)" height="(\d+)")re")));
  const idehost::TSvgRect picture{0, 0, std::stoi(size[1]), std::stoi(size[2])};
  for (const std::string& text : {title, description}) {
    const std::optional<idehost::TSvgRect> clip = ClipOfText(svg, text);
    ASSERT_TRUE(clip) << text;
    EXPECT_TRUE(Within(*clip, picture)) << text;
    // A clip that is almost empty would also lie within the picture, so it must span at least half
    // the width.
    EXPECT_GE(clip->Width, picture.Width / 2) << text;
  }
}

}  // namespace
