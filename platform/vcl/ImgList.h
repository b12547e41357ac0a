// Image lists: pictures of one size, kept by index, as menus show them beside their items.
#pragma once

#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

class TImageList : public TComponent {
  DECLARE_CLASS(TImageList)
 public:
  explicit TImageList(TComponent* AOwner);

  // A change of size empties the list, as the platform's does.
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetWidth(int32_t Value);
  void SetHeight(int32_t Value);

  // Adds copies of Image, cut into pictures of Width x Height from the left (columns and rows
  // beyond the last whole picture are left out); pixels of MaskColor become transparent.
  // Gives the index of the first. EInvalidOperation when Image is null or smaller than one
  // picture. Image stays the caller's.
  int32_t AddMasked(const TBitmap* Image, TColor MaskColor);
  int32_t Count() const { return static_cast<int32_t>(images_.size()); }
  void Clear() { images_.clear(); }

  // A pixel of picture Index at column X, row Y (row 0 at the top); EInvalidOperation out of range.
  TColor Pixel(int32_t Index, int32_t X, int32_t Y) const;
  bool IsTransparent(int32_t Index, int32_t X, int32_t Y) const;

 private:
  struct TPicture {
    std::vector<TColor> Pixels;  // row after row, top first
    std::vector<bool> Transparent;
  };
  size_t PixelOffset(int32_t Index, int32_t X, int32_t Y) const;
  void Resize(int32_t& Side, int32_t Value);

  int32_t width_ = 16;
  int32_t height_ = 16;
  std::vector<TPicture> images_;
};
