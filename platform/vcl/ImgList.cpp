/*
 * Cuts bitmaps into equally sized pictures and answers questions about their pixels. AddMasked
 * copies the colours and works out a transparency flag for each pixel at that moment, so later
 * changes to the bitmap have no effect here. Every stored picture has the current width and
 * height, which is why a new size empties the list.
 */
#include "platform/vcl/ImgList.h"

#include "platform/vcl/PropertyTable.h"

DEFINE_COMPONENT_CLASS(TImageList, TComponent)

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

void TImageList::SetWidth(int32_t Value) {
  Resize(width_, Value);
}

void TImageList::SetHeight(int32_t Value) {
  Resize(height_, Value);
}

void TImageList::Resize(int32_t& Side, int32_t Value) {
  // Checked before anything changes, so a refused size keeps both the old side and the pictures.
  // Setting the present size again also keeps them.
  if (Value < 1) throw EInvalidOperation(u"Invalid image size");
  if (Value == Side) return;
  Side = Value;
  images_.clear();
}

int32_t TImageList::AddMasked(const TBitmap* Image, TColor MaskColor) {
  if (!Image || Image->Width() < width_ || Image->Height() < height_)
    throw EInvalidOperation(u"Invalid image size");
  const int32_t first = Count();
  // A bitmap 50 wide cut at width 16 gives pictures starting at 0, 16 and 32; the last 2 columns
  // are dropped.
  for (int32_t left = 0; left + width_ <= Image->Width(); left += width_) {
    TPicture picture;
    picture.Pixels.reserve(static_cast<size_t>(width_) * height_);
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) {
        const TColor colour = Image->Pixel(left + x, y);
        picture.Pixels.push_back(colour);
        picture.Transparent.push_back(colour == MaskColor);
      }
    images_.push_back(std::move(picture));
  }
  return first;
}

// Both pixel getters call this before they index images_, so it checks the picture index as well
// as the position.
size_t TImageList::PixelOffset(int32_t Index, int32_t X, int32_t Y) const {
  if (Index < 0 || Index >= Count() || X < 0 || X >= width_ || Y < 0 || Y >= height_)
    throw EInvalidOperation(u"Image index or pixel out of range");
  return static_cast<size_t>(Y) * width_ + X;
}

TColor TImageList::Pixel(int32_t Index, int32_t X, int32_t Y) const {
  const size_t offset = PixelOffset(Index, X, Y);
  return images_[static_cast<size_t>(Index)].Pixels[offset];
}

bool TImageList::IsTransparent(int32_t Index, int32_t X, int32_t Y) const {
  const size_t offset = PixelOffset(Index, X, Y);
  return images_[static_cast<size_t>(Index)].Transparent[offset];
}

namespace {

[[maybe_unused]] const bool registered = [] {
  RegisterClass(TImageList::StaticClass());
  TPropertiesOf<TImageList>()
      .Add(u"Width", &TImageList::SetWidth)
      .Add(u"Height", &TImageList::SetHeight)
      .Register();
  return true;
}();

}  // namespace
