/*
 * Feeds form text to ReadComponentText and compares the components, bindings and errors that come
 * out with literal expectations. Most cases read into a TTestFrame, whose Publish tells the reader
 * the names of its fields and handlers, so that objects and events in the text can be tied to
 * members by name. Good forms come first, then a table of faulty texts with their exact messages,
 * then runaway nesting and damaged input. The last cases load layouts from linked resources
 * through LoadLayout, where the class name picks the resource. Each case builds its own frame or
 * form, so no components carry over from one to another.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Frames.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/SysInit.h"

namespace {

// The target of most cases. Its field names match the object names in SampleForm except for
// edtOther, which has no field here and is reached through FindComponent instead.
class TTestFrame : public TFrame {
  DECLARE_CLASS(TTestFrame)
 public:
  using TFrame::TFrame;

  // These stay null until the reader meets an object of the same name. The error cases also check
  // that lblCaption is null after a failed read.
  TLabel* lblCaption = nullptr;
  TEdit* edtText = nullptr;
  TListView* lvItems = nullptr;
  TTimer* tmrPoll = nullptr;
  // Counts the calls of lvItemsChange, which shows that the handler named in the text was bound to
  // this very frame.
  int listChanges = 0;

  void lvItemsChange(TObject*, TListItem*, TItemChange) { ++listChanges; }
  // Takes only a sender, so naming it as a list view's OnChange gives the "does not fit the event"
  // error in the table of faults.
  void edtTextChange(TObject*) {}

 protected:
  void Publish(TPublished& Published) override {
    // The names must equal those used in the form text. The type of the field counts as well: a
    // TEdit named lblCaption is refused because the field holds a TLabel.
    Published.Field(u"lblCaption", lblCaption)
        .Field(u"edtText", edtText)
        .Field(u"lvItems", lvItems)
        .Field(u"tmrPoll", tmrPoll)
        .Method(u"lvItemsChange", this, &TTestFrame::lvItemsChange)
        .Method(u"edtTextChange", this, &TTestFrame::edtTextChange);
  }
};
DEFINE_COMPONENT_CLASS(TTestFrame, TFrame)

constexpr std::string_view SampleForm = R"(object frameTest: TTestFrame
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  TabOrder = 2
  object lblCaption: TLabel
    Left = -5
    Top = 3
    Width = 100
    Height = $0D
    Align = alTop
    Caption = 'It''s a '#$263A' test'#13#10 +
      'second line'
    Font.Charset = ANSI_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Style = [fsBold, fsItalic]
  end
  object edtText: TEdit
    Top = 19
    TabOrder = 2
    Text = ''
  end
  object lvItems: TListView
    Checkboxes = True
    Columns = <
      item
        Caption = 'One'
        Width = 120
      end
      item
        AutoSize = True
        Caption = 'Two'
      end>
    ViewStyle = vsReport
    TabOrder = 1
    OnChange = lvItemsChange
  end
  object tmrPoll: TTimer
    Enabled = False
    Interval = 250
  end
  object edtOther: TEdit
    TabOrder = 0
  end
end
)";

// The frame is itself the root object of the text, so its name, size and tab order are read along
// with the nested objects. Nested objects become its components.
TEST(FormReader, ReadsObjectsPropertiesAndBindings) {
  TTestFrame frame(nullptr);
  ReadComponentText(&frame, SampleForm, u"SAMPLE");
  EXPECT_EQ(frame.Name(), u"frameTest");
  EXPECT_EQ(frame.Width(), 300);
  EXPECT_EQ(frame.TabOrder(), 2);
  // Four of the nested objects have a field and edtOther has none, yet all five are created: a
  // missing field is no error.
  ASSERT_EQ(frame.ComponentCount(), 5);
  // ASSERT ends the test at a null pointer, since the checks below dereference these fields.
  ASSERT_NE(frame.lblCaption, nullptr);
  ASSERT_NE(frame.lvItems, nullptr);
  ASSERT_NE(frame.tmrPoll, nullptr);

  const TLabel& label = *frame.lblCaption;
  EXPECT_EQ(label.Owner(), &frame);
  EXPECT_EQ(label.Parent(), &frame);
  // Left keeps the -5 of the text although alTop would move the label to 0, so reading this
  // parentless frame does not align its controls.
  EXPECT_EQ(label.Left(), -5);
  // The text says $0D, a hexadecimal number, which is 13.
  EXPECT_EQ(label.Height(), 13);
  EXPECT_EQ(label.Align(), alTop);
  // The doubled quote becomes one apostrophe, #$263A one character and #13#10 a line break. The +
  // joins the literal on the next line with nothing added between them.
  EXPECT_EQ(label.Caption(), u"It's a \u263A test\r\nsecond line");
  EXPECT_FALSE(label.ParentFont());  // a font property gives the label a font of its own
  // Dotted names such as Font.Style reach through the label into its font object, and the
  // bracketed list becomes a set.
  EXPECT_EQ(label.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(label.Font()->Color(), clRed);
  EXPECT_EQ(label.Font()->Height(), -13);
  EXPECT_EQ(label.Font()->Charset(), ANSI_CHARSET);

  TListView& list = *frame.lvItems;
  EXPECT_TRUE(list.Checkboxes());
  EXPECT_EQ(list.ViewStyle(), vsReport);
  // The two item blocks become columns 0 and 1 in the order of the text. The count is asserted
  // because Items is called with both indexes below.
  ASSERT_EQ(list.Columns()->Count(), 2);
  EXPECT_EQ(list.Columns()->Items(0)->Width(), 120);
  EXPECT_EQ(list.Columns()->Items(1)->Caption(), u"Two");
  EXPECT_TRUE(list.Columns()->Items(1)->AutoSize());
  // Adding a row raises no change event and ticking it raises one, so the count is exactly 1 when
  // the handler from the text is bound.
  list.Items()->Add()->SetChecked(true);
  EXPECT_EQ(frame.listChanges, 1);

  // Tab positions are sorted once the whole form is read, whatever order they came in.
  EXPECT_EQ(static_cast<TEdit*>(frame.FindComponent(u"edtOther"))->TabOrder(), 0);
  // The text gives the positions 2, 1 and 0 in that order. edtText asks for 2 while it is still
  // the first window control in the frame, so a position applied at once would have no place to
  // go.
  EXPECT_EQ(list.TabOrder(), 1);
  EXPECT_EQ(frame.edtText->TabOrder(), 2);
  EXPECT_EQ(frame.tmrPoll->Interval(), 250u);
  EXPECT_FALSE(frame.tmrPoll->Enabled());
  // The loading state has to be cleared on each nested component when the read ends, not just on
  // the root.
  for (int i = 0; i < frame.ComponentCount(); ++i)
    EXPECT_FALSE(frame.Components(i)->ComponentState().Contains(csLoading));
}

// Both labels are alTop and b comes first in the text. Ordered by Top, a (20) goes before b (50),
// so a lands at 0 and b right under its height of 10. Aligning b as soon as it was read would move
// it to 0 and leave it above a.
TEST(FormReader, AWindowLaysOutOnlyOnceTheWholeFormIsRead) {
  TForm form(nullptr);
  ReadComponentText(&form, R"(object Form1: TForm
  Width = 100
  Height = 100
  object b: TLabel
    Top = 50
    Height = 10
    Align = alTop
  end
  object a: TLabel
    Top = 20
    Height = 10
    Align = alTop
  end
end)",
                    u"FORM1");
  EXPECT_EQ(static_cast<TControl*>(form.FindComponent(u"a"))->Top(), 0);
  EXPECT_EQ(static_cast<TControl*>(form.FindComponent(u"b"))->Top(), 10);
}

// An item nested in a menu joins the list of the menu's root item, and one nested in another item
// becomes its sub-item. The form still owns them, which is why FindComponent on the form finds
// miCut.
TEST(FormReader, MenuItemsJoinTheMenuTheyAreNestedIn) {
  TForm form(nullptr);
  ReadComponentText(&form, R"(object Form1: TForm
  object pmEditor: TPopupMenu
    object miCut: TMenuItem
      Caption = 'Cu&t'
      ImageIndex = 2
      object miCutLine: TMenuItem
        Caption = 'Line'
      end
    end
  end
end)",
                    u"FORM1");
  auto* popup = static_cast<TPopupMenu*>(form.FindComponent(u"pmEditor"));
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->Items()->Count(), 1);
  TMenuItem* cut = popup->Items()->Items(0);
  EXPECT_EQ(cut, form.FindComponent(u"miCut"));
  // The ampersand that marks the accelerator stays in the caption.
  EXPECT_EQ(cut->Caption(), u"Cu&t");
  EXPECT_EQ(cut->ImageIndex(), 2);
  ASSERT_EQ(cut->Count(), 1);
  EXPECT_EQ(cut->Items(0)->Caption(), u"Line");
  // The menu and its items are components of the form but not controls, so they must not turn up
  // among its child controls.
  EXPECT_EQ(form.ControlCount(), 0);
}

// The second text is read over the same frame. An inherited entry looks up the existing component
// by name and changes it in place, while an object entry creates a new one, so the label pointer
// taken between the reads must still be the bound one.
TEST(FormReader, InheritedObjectsChangeTheComponentsOfTheAncestorsForm) {
  TTestFrame frame(nullptr);
  ReadComponentText(&frame, SampleForm, u"SAMPLE");
  TLabel* label = frame.lblCaption;
  ReadComponentText(&frame, R"(inherited frameTest: TTestFrame
  inherited lblCaption: TLabel
    Caption = 'changed'
  end
  object edtMore: TEdit
  end
end)",
                    u"DERIVED");
  EXPECT_EQ(frame.lblCaption, label);
  EXPECT_EQ(label->Caption(), u"changed");
  EXPECT_NE(frame.FindComponent(u"edtMore"), nullptr);
}

// One faulty text with the exception class and the full message it must give. In the messages TEST
// is the source name passed to the reader, the number in brackets is the line counted from 1, and
// the path such as lvItems.Columns[0].Captoin names the culprit.
struct TReadErrorCase {
  const char* Text;
  const char16_t* ClassName;
  const char16_t* Message;
};
// GoogleTest finds this function through the parameter's type and prints a failing row by its
// message; without it the row would show as raw bytes.
void PrintTo(const TReadErrorCase& Case, std::ostream* Out) {
  *Out << StringToUtf8(Case.Message);
}

class FormReaderErrors : public ::testing::TestWithParam<TReadErrorCase> {};

// A failed read has to undo itself. In several rows lblCaption has already been created when the
// fault is met, and it must be gone again, with its field back to null and the frame no longer
// marked as loading.
TEST_P(FormReaderErrors, NameTheSourceTheLineAndTheCulpritAndLeaveNothingBehind) {
  const TReadErrorCase& c = GetParam();
  TTestFrame frame(nullptr);
  try {
    ReadComponentText(&frame, c.Text, u"TEST");
    ADD_FAILURE() << "no error";
  } catch (const EFilerError& e) {
    // The class is compared by name, so one handler for the common base EFilerError serves rows
    // that expect EClassNotFound as well as those that expect EReadError.
    EXPECT_EQ(e.ClassName(), c.ClassName);
    EXPECT_EQ(e.Message(), c.Message);
  }
  // In the row with two objects named lblCaption the first one is complete when the second fails,
  // so zero here shows that earlier components are removed too.
  EXPECT_EQ(frame.ComponentCount(), 0);
  EXPECT_EQ(frame.ControlCount(), 0);
  EXPECT_EQ(frame.lblCaption, nullptr);
  EXPECT_FALSE(frame.ComponentState().Contains(csLoading));
}

INSTANTIATE_TEST_SUITE_P(
    FormReader, FormReaderErrors,
    ::testing::Values(
        TReadErrorCase{"object f: TTestFrame\n  object x: TNoSuchClass\n  end\nend", u"EClassNotFound",
                       u"TEST(2): Class TNoSuchClass not found"},
        TReadErrorCase{"object f: TTestFrame\n  object lblCaption: TLabel\n    Captoin = 'x'\n  end\nend",
                       u"EReadError",
                       u"TEST(3): Error reading lblCaption.Captoin: Property Captoin does not exist"},
        TReadErrorCase{
            "object f: TTestFrame\n  object lvItems: TListView\n    OnChange = lvItemsChanged\n  end\nend",
            u"EReadError", u"TEST(3): Error reading lvItems.OnChange: Method lvItemsChanged not found"},
        TReadErrorCase{
            "object f: TTestFrame\n  object lvItems: TListView\n    OnChange = edtTextChange\n  end\nend",
            u"EReadError",
            u"TEST(3): Error reading lvItems.OnChange: Method edtTextChange does not fit the event"},
        TReadErrorCase{"object f: TTestFrame\n  object lvItems: TListView\n    Columns = <\n      item\n     "
                       "   Captoin = 'x'\n"
                       "      end>\n  end\nend",
                       u"EReadError",
                       u"TEST(5): Error reading lvItems.Columns[0].Captoin: Property Captoin does not exist"},
        TReadErrorCase{"object f: TTestFrame\n  object lblCaption: TLabel\n    Align = alMiddle\n  end\nend",
                       u"EReadError",
                       u"TEST(3): Error reading lblCaption.Align: Invalid property value alMiddle"},
        TReadErrorCase{"object f: TTestFrame\n  Width = 'wide'\nend", u"EReadError",
                       u"TEST(2): Error reading f.Width: Integer expected"},
        TReadErrorCase{"object f: TTestFrame\n  Width = 4294967296\nend", u"EReadError",
                       u"TEST(2): Error reading f.Width: Integer out of range"},
        TReadErrorCase{"object f: TTestFrame\n  Visible = Yes\nend", u"EReadError",
                       u"TEST(2): Error reading f.Visible: True or False expected"},
        TReadErrorCase{"object f: TTestFrame\n  object lblCaption: TLabel\n  end\n  object lblCaption: "
                       "TLabel\n  end\nend",
                       u"EReadError",
                       u"TEST(4): Error reading lblCaption: A component named lblCaption already exists"},
        TReadErrorCase{
            "object f: TTestFrame\n  object lblCaption: TEdit\n  end\nend", u"EReadError",
            u"TEST(2): Error reading lblCaption: Field lblCaption of TTestFrame cannot hold a TEdit"},
        TReadErrorCase{
            "object f: TTestFrame\n  object tmr: TTimer\n    object lbl: TLabel\n    end\n  end\nend",
            u"EReadError", u"TEST(3): Error reading lbl: Control lbl has no parent window"},
        TReadErrorCase{"object f: TTestFrame\n  inherited missing: TLabel\n  end\nend", u"EReadError",
                       u"TEST(2): Ancestor for 'missing' not found"},
        // Syntax.
        TReadErrorCase{"object f: TTestFrame\n  Width = 1\n", u"EReadError",
                       u"TEST(3): 'end' expected but end of text found"},
        TReadErrorCase{"object f: TTestFrame\n  Width 5\nend", u"EReadError",
                       u"TEST(2): '=' expected but number 5 found"},
        TReadErrorCase{"object f: TTestFrame\n  Caption = 'abc\nend", u"EReadError",
                       u"TEST(2): Unterminated string"},
        TReadErrorCase{"object f: TTestFrame\r\n  Width = 5 %\r\nend", u"EReadError",
                       u"TEST(2): Invalid character '%'"},
        TReadErrorCase{"object f: TTestFrame\n  Width = 12px\nend", u"EReadError",
                       u"TEST(2): Invalid number"},
        TReadErrorCase{"object f: TTestFrame\n  Caption = #70000\nend", u"EReadError",
                       u"TEST(2): Invalid character code"},
        TReadErrorCase{"object f: TTestFrame\n  Font.Style = [fsBold fsItalic]\nend", u"EReadError",
                       u"TEST(2): ',' expected but 'fsItalic' found"},
        TReadErrorCase{"object f: TTestFrame\n  Columns = < Caption = 'x' end>\nend", u"EReadError",
                       u"TEST(2): 'item' expected but 'Caption' found"},
        TReadErrorCase{"object f: TTestFrame\n  Data = {0A0B}\nend", u"EReadError",
                       u"TEST(2): Binary data is not supported"},
        TReadErrorCase{"object f: TTestFrame\nend\nend", u"EReadError",
                       u"TEST(3): End of text expected but 'end' found"},
        TReadErrorCase{"\xEF\xBB\xBF\n\x80", u"EReadError", u"TEST(2): Invalid character $80"},
        TReadErrorCase{"", u"EReadError", u"TEST(1): 'object' expected but end of text found"}));

// Each line opens a frame inside the one before, so the depth equals the line number and the limit
// is passed on line MaxFormDepth + 1. The reader must raise there instead of recursing until the
// stack runs out.
TEST(FormReader, DeepNestingIsAFaultNotACrash) {
  std::string text;
  // No object is closed, so the depth only grows. MaxFormDepth has to stay below 1000, or the text
  // would end first and give another message.
  for (int i = 0; i < 1000; ++i) text += "object f" + std::to_string(i) + ": TFrame\n";
  TTestFrame frame(nullptr);
  try {
    ReadComponentText(&frame, text, u"DEEP");
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(),
              u"DEEP(" + Utf8ToString(std::to_string(MaxFormDepth + 1)) + u"): Nested too deeply");
  }
}

// A registered frame whose layout holds a frame of its own class.
class TNestingFrame : public TFrame {
  DECLARE_CLASS(TNestingFrame)
 public:
  // Creating inner runs this constructor again, which starts another read of the same text. The
  // depth within one text stays at two, so the limit on nesting in a text cannot stop this; it
  // takes a limit that counts reads under way inside each other.
  explicit TNestingFrame(TComponent* AOwner) : TFrame(AOwner) {
    ReadComponentText(this, "object nest: TNestingFrame\n  object inner: TNestingFrame\n  end\nend", u"NEST");
  }
};
DEFINE_COMPONENT_CLASS(TNestingFrame, TFrame)

TEST(FormReader, AFormThatNestsItselfEndsInAFault) {
  // The text gives the class of inner by name, so the class has to be known under that name before
  // the constructor runs.
  RegisterClass(TNestingFrame::StaticClass());
  try {
    TNestingFrame frame(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"NEST(1): Forms nested too deeply");
  }
}

// Every cut and every changed byte of a good form gives a form or an EFilerError, never
// anything else (the sanitizer build watches the reads).
TEST(FormReader, DamagedTextNeverGetsPastTheReader) {
  // The fixed seed gives the same damaged texts on every run, so a failure can be repeated.
  std::mt19937 random(20240601);
  const std::string sample(SampleForm);
  std::vector<std::string> texts;
  // Takes every proper beginning of the sample, from the empty text to one that lacks just the
  // last byte.
  for (size_t length = 0; length < sample.size(); ++length) texts.push_back(sample.substr(0, length));
  for (int i = 0; i < 2000; ++i) {
    std::string damaged = sample;
    // The new byte may equal the old one, which leaves the text good. That does no harm, as a
    // successful read is an accepted result as well.
    damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    texts.push_back(std::move(damaged));
  }
  for (const std::string& text : texts) {
    // Each text needs a new frame: a successful read leaves components behind whose names would
    // clash with those of the next text.
    TTestFrame frame(nullptr);
    // An EFilerError is an accepted result and is dropped. An exception of another type leaves the
    // test body, and GoogleTest reports it as a failure.
    try {
      ReadComponentText(&frame, text, u"DAMAGED");
    } catch (const EFilerError&) {
    }
  }
}

// The options page's layout as the library carries it (the test executable links the same
// resources); read into a frame that publishes the page's fields.
class TOptionsLayout : public TFrame {
 public:
  // The call belongs in this body. By now the fields have had their null initialisers, so the
  // bindings are not wiped, and virtual calls reach this class's Publish and ClassType. Neither
  // would hold while the TFrame constructor runs.
  explicit TOptionsLayout(TComponent* AOwner) : TFrame(AOwner) { LoadLayout(); }

  // Stands for the plug-in's frame class, whose code lies in this module.
  TClass ClassType() const override {
    // The layout is found by this name, which differs from the C++ name of the class. The object
    // is static so that the returned pointer stays valid after the call.
    static const TMetaClass meta{u"TframeTRPNOptions", TFrame::StaticClass(), nullptr};
    return &meta;
  }

  TListView* lvOptions = nullptr;
  TLabel* lblCodeSiteMsg = nullptr;
  TEdit* edtCodeSiteMsg = nullptr;
  TLabel* lblCodeSiteOptions = nullptr;
  // Keeps the kind of each change in order, so a test can tell which events came and not just how
  // many.
  std::vector<TItemChange> changes;
  void lvOptionsChange(TObject*, TListItem*, TItemChange Change) { changes.push_back(Change); }

 protected:
  void Publish(TPublished& Published) override {
    Published.Field(u"lvOptions", lvOptions)
        .Field(u"lblCodeSiteMsg", lblCodeSiteMsg)
        .Field(u"edtCodeSiteMsg", edtCodeSiteMsg)
        .Field(u"lblCodeSiteOptions", lblCodeSiteOptions)
        .Method(u"lvOptionsChange", this, &TOptionsLayout::lvOptionsChange);
  }
};

// Shared by the two headings, which carry the same font. A height of -11 is 8 points at 96 pixels
// per inch.
void ExpectHeadingFont(const TLabel* label) {
  EXPECT_FALSE(label->ParentFont());
  EXPECT_EQ(label->Font()->Name(), u"Tahoma");
  EXPECT_EQ(label->Font()->Height(), -11);
  EXPECT_EQ(label->Font()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(label->Font()->Color(), clWindowText);
  EXPECT_EQ(label->Font()->Charset(), DEFAULT_CHARSET);
}

TEST(FormReader, TheOptionsPageComesFromTheCompiledResource) {
  TOptionsLayout frame(nullptr);
  EXPECT_EQ(frame.Name(), u"frameTRPNOptions");
  EXPECT_EQ((std::array{frame.Left(), frame.Top(), frame.Width(), frame.Height()}),
            (std::array{0, 0, 490, 327}));
  EXPECT_EQ(frame.TabOrder(), 0);
  ASSERT_EQ(frame.ComponentCount(), 4);
  // This is the order in which the layout lists the objects, not their order on the page: the edit
  // field comes last here but lies second from the top. The arrays of bounds and alignments below
  // run parallel to it.
  const std::array<const TControl*, 4> controls{frame.lblCodeSiteMsg, frame.lblCodeSiteOptions,
                                                frame.lvOptions, frame.edtCodeSiteMsg};
  // The numbers fit the margins of 3: the width is 490 - 3 - 3 = 484, and the list ends at 62 +
  // 262 = 324, which leaves 3 to the frame's height of 327.
  const std::array<std::array<int32_t, 4>, 4> bounds{
      {{3, 3, 484, 13}, {3, 46, 484, 13}, {3, 62, 484, 262}, {3, 19, 484, 21}}};
  const std::array<TAlign, 4> aligns{alTop, alTop, alClient, alTop};
  for (size_t i = 0; i < controls.size(); ++i) {
    ASSERT_NE(controls[i], nullptr) << i;
    EXPECT_EQ(frame.Components(static_cast<int>(i)), controls[i]);  // the order of the layout
    EXPECT_EQ(controls[i]->Parent(), &frame);
    EXPECT_EQ(
        (std::array{controls[i]->Left(), controls[i]->Top(), controls[i]->Width(), controls[i]->Height()}),
        bounds[i])
        << i;
    EXPECT_EQ(controls[i]->Align(), aligns[i]) << i;
    EXPECT_TRUE(controls[i]->AlignWithMargins()) << i;
    EXPECT_EQ(controls[i]->Margins()->Bottom(), 3) << i;
  }
  EXPECT_EQ(frame.lblCodeSiteMsg->Caption(), u"Code Site Message (include at least 1 %s)");
  EXPECT_EQ(frame.lblCodeSiteOptions->Caption(), u"Tracepin Options");
  ExpectHeadingFont(frame.lblCodeSiteMsg);
  ExpectHeadingFont(frame.lblCodeSiteOptions);
  // Unlike the headings, these two controls keep following the font of the frame.
  EXPECT_TRUE(frame.edtCodeSiteMsg->ParentFont());
  EXPECT_TRUE(frame.lvOptions->ParentFont());

  TListView& list = *frame.lvOptions;
  EXPECT_TRUE(list.Checkboxes());
  EXPECT_TRUE(list.GridLines());
  EXPECT_TRUE(list.ReadOnly());
  EXPECT_TRUE(list.RowSelect());
  EXPECT_EQ(list.ViewStyle(), vsReport);
  ASSERT_EQ(list.Columns()->Count(), 1);
  EXPECT_EQ(list.Columns()->Items(0)->Caption(), u"Options");
  EXPECT_TRUE(list.Columns()->Items(0)->AutoSize());
  // The list comes first in the tab order although the edit field lies above it.
  EXPECT_EQ(list.TabOrder(), 0);
  EXPECT_EQ(frame.edtCodeSiteMsg->TabOrder(), 1);
  // Ticking the row reports ctState once. An event for adding the row would put a further entry
  // into the list and fail the comparison.
  list.Items()->Add()->SetChecked(true);
  EXPECT_EQ(frame.changes, std::vector<TItemChange>{ctState});
}

TEST(FormReader, AFrameClassWithoutAResourceHasNoLayout) {
  // Declares no class of its own to the object model, so it answers with the class of TFrame. That
  // is why the message below names TFrame and not TBareFrame.
  class TBareFrame : public TFrame {
   public:
    explicit TBareFrame(TComponent* AOwner) : TFrame(AOwner) { LoadLayout(); }
  };
  try {
    TBareFrame frame(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), u"Resource TFrame not found");
  }
  TFrame frame(nullptr);
  // Here a missing resource is a plain false for the caller to act on, where LoadLayout raises
  // EResNotFound.
  EXPECT_FALSE(ReadComponentResource(&frame, HInstance(), u"TNOSUCHFRAME"));
}

}  // namespace
