/*
 * Draws the options dialog as SVG from the positions its controls hold. OptionsPageSvg sizes the
 * picture and draws the title, the page list and the buttons; DrawControls goes down the frame's
 * controls, turning positions relative to a parent into positions in the picture. Later shapes
 * cover earlier ones, so a background has to be written before the text on it. Texts that could
 * run out of their cell get a clip rectangle.
 */
#include <algorithm>

#include "host/ui/OptionsDialog.h"
#include "host/ui/Svg.h"

namespace idehost {

namespace {

constexpr int RowHeight = 17;
constexpr int HeaderHeight = 19;

// In a 13 x 13 check box at X, Y.
void DrawTick(TSvgWriter& Svg, int X, int Y) {
  Svg.Polyline({{X + 3, Y + 7}, {X + 5, Y + 10}, {X + 10, Y + 3}}, "#202020", 2);
}

// A list's texts show inside its border: a column's caption in its header cell, a row's in the
// first column (in a report) or the list.
void DrawListView(TSvgWriter& Svg, TListView& List, int X, int Y) {
  Svg.Rect(X, Y, List.Width(), List.Height(), "#ffffff", "#828790");
  // Where a row's text is cut off: the list's right border, or the first column's right edge once
  // a report has set it below.
  int rowRight = X + List.Width() - 1;
  if (List.ViewStyle() == vsReport && List.Columns()->Count() > 0) {
    Svg.Line(X + 1, Y + HeaderHeight, X + List.Width() - 1, Y + HeaderHeight, "#e5e5e5");
    int columnX = X;
    for (int i = 0; i < List.Columns()->Count(); ++i) {
      const TListColumn& column = *List.Columns()->Items(i);
      // An auto-sized column takes all the width left. In a list 300 wide, after a first column of
      // 100, it gets 300 - 100 = 200.
      const int width = column.AutoSize() ? List.Width() - (columnX - X) : column.Width();
      // Capped at the list's border, so a column wider than the list does not let its caption run
      // outside. For a column that starts beyond the border, the max below keeps the clip width
      // from going negative.
      const int right = std::min(columnX + width - 1, X + List.Width() - 1);
      Svg.Text(columnX + 6, Y + 14, column.Caption(),
               {.Clip = TSvgRect{columnX + 1, Y + 1, std::max(right - columnX - 1, 0), HeaderHeight - 1}});
      Svg.Line(columnX + width - 1, Y + 1, columnX + width - 1, Y + HeaderHeight, "#e5e5e5");
      if (i == 0) rowRight = right;
      columnX += width;
    }
  }
  int rowY = Y + HeaderHeight + 1;
  // Only rows that fit whole are drawn. With Y at 0 and a height of 100, rows start at 20, 37, 54
  // and 71; one at 88 would end at 105 and is left out.
  for (int i = 0; i < List.Items()->Count() && rowY + RowHeight <= Y + List.Height();
       ++i, rowY += RowHeight) {
    const TListItem& item = *List.Items()->Item(i);
    // Drawn first, so the check box and the text lie on top of the highlight.
    if (item.Selected()) Svg.Rect(X + 1, rowY, List.Width() - 2, RowHeight, "#cce8ff");
    int textX = X + 6;
    if (List.Checkboxes()) {
      Svg.Rect(X + 5, rowY + 2, 13, 13, "#ffffff", "#333333");
      if (item.Checked()) DrawTick(Svg, X + 5, rowY + 2);
      // Past the box: 5 before it, 13 for it and a gap of 6.
      textX = X + 24;
    }
    Svg.Text(textX, rowY + 13, item.Caption(),
             {.Clip = TSvgRect{textX, rowY, std::max(rowRight - textX, 0), RowHeight}});
    if (List.GridLines())
      Svg.Line(X + 1, rowY + RowHeight, X + List.Width() - 1, rowY + RowHeight, "#f0f0f0");
  }
}

// Parent's controls, with Parent's client area at X, Y.
void DrawControls(TSvgWriter& Svg, const TWinControl& Parent, int X, int Y) {
  for (int i = 0; i < Parent.ControlCount(); ++i) {
    TControl& control = *Parent.Controls(i);
    // Skips the control's children as well, since they are reached only through it.
    if (!control.Visible()) continue;
    const int left = X + control.Left(), top = Y + control.Top();
    // The order of the tests matters: edits and lists are window controls too, so the general
    // TWinControl case comes last, or they would be drawn as mere containers. A container draws
    // nothing of its own, only its children.
    if (auto* label = dynamic_cast<TLabel*>(&control)) {
      Svg.Text(left, top + control.Height() - 2, label->Caption(),
               {.Bold = label->Font()->Style().Contains(fsBold),
                .Clip = TSvgRect{left, top, control.Width(), control.Height()}});
    } else if (auto* edit = dynamic_cast<TEdit*>(&control)) {
      // The text scrolls inside the box's border; what runs past its right edge is not drawn.
      Svg.Rect(left, top, edit->Width(), edit->Height(), "#ffffff", "#7a7a7a");
      // Puts the text's baseline a little below the middle: 14 below the top for an edit 21 high.
      Svg.Text(left + 4, top + edit->Height() / 2 + 4, edit->Text(),
               {.Clip = TSvgRect{left + 2, top + 2, std::max(edit->Width() - 4, 0),
                                 std::max(edit->Height() - 4, 0)}});
    } else if (auto* list = dynamic_cast<TListView*>(&control)) {
      DrawListView(Svg, *list, left, top);
    } else if (auto* window = dynamic_cast<TWinControl*>(&control)) {
      DrawControls(Svg, *window, left, top);
    }
  }
}

void DrawButton(TSvgWriter& Svg, int X, int Y, const String& Caption) {
  Svg.Rect(X, Y, 75, 23, "#e1e1e1", "#adadad");
  // Centres the caption by counting about six pixels a character, so half of it is three each:
  // "OK" starts 31 from the left edge, "Cancel" 19.
  Svg.Text(X + 37 - static_cast<int>(Caption.size()) * 3, Y + 16, Caption);
}

}  // namespace

std::string OptionsPageSvg(const TOptionsDialog& Dialog, const std::vector<String>& PageCaptions) {
  constexpr int TreeWidth = 170, Margin = 8, TitleHeight = 28, ButtonRow = 40;
  const TCustomFrame* frame = Dialog.Frame();
  // An empty page still gets room for the page list and the buttons.
  const int pageWidth = std::max(frame ? frame->Left() + frame->Width() : 0, 320);
  const int pageHeight = std::max(frame ? frame->Top() + frame->Height() : 0, 240);
  // Without a frame the width is 8 + 170 + 8 + 320 + 8 = 514 and the height 28 + 8 + 240 + 40 =
  // 316.
  const int width = Margin + TreeWidth + Margin + pageWidth + Margin;
  const int height = TitleHeight + Margin + pageHeight + ButtonRow;
  const int pageX = Margin + TreeWidth + Margin, pageY = TitleHeight + Margin;

  TSvgWriter svg("Tahoma, 'DejaVu Sans', sans-serif", 11);
  svg.Rect(0, 0, width, height, "#f0f0f0", "#808080");
  svg.Rect(0, 0, width, TitleHeight, "#2b579a");
  svg.Text(Margin, 19, Dialog.Form().Caption(),
           {.Bold = true, .Fill = "#ffffff", .Clip = TSvgRect{0, 0, width, TitleHeight}});
  svg.Rect(Margin, pageY, TreeWidth, pageHeight, "#ffffff", "#828790");
  const String openCaption = Dialog.Page().GetCaption();
  int rowY = pageY + 2;
  for (const String& caption : PageCaptions) {
    // The open page is recognised by its caption alone, so each entry with that caption, letter
    // case ignored, is marked.
    if (SameText(caption, openCaption)) svg.Rect(Margin + 1, rowY, TreeWidth - 2, RowHeight, "#cce8ff");
    svg.Text(Margin + 8, rowY + 13, caption, {.Clip = TSvgRect{Margin + 1, rowY, TreeWidth - 2, RowHeight}});
    rowY += RowHeight;
  }
  // DrawControls expects the corner of the parent's client area, so the frame's own offset in the
  // form is added here.
  if (frame)
    DrawControls(svg, *frame, pageX + frame->Left(), pageY + frame->Top());
  else
    svg.Text(pageX + 8, pageY + 20, u"(the page was not visited)");
  // Leaves 9 above the button, which is 23 high, and 8 below it in the row of 40.
  const int buttonY = height - ButtonRow + 9;
  // Placed from the right edge, with 6 between the buttons: at a width of 514, OK starts at 350
  // and Cancel at 431.
  DrawButton(svg, width - Margin - 75 - 6 - 75, buttonY, u"OK");
  DrawButton(svg, width - Margin - 75, buttonY, u"Cancel");
  return svg.Finish(width, height);
}

}  // namespace idehost
