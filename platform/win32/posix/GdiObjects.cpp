// GDI bitmap objects of the stand-in: pictures held by the platform behind an HBITMAP.
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/rtl/PlatformHost.h"
#include "platform/win32/Gdi.h"

namespace {

struct TBitmapObject {
  TGdiImage Image;
};

// Live objects by handle, so a stale or foreign handle is refused instead of followed.
class TBitmapTable {
 public:
  // The handle is the object's address. The host is told after the lock is released, since the
  // mutex is not recursive and a call back into the table would otherwise deadlock.
  HBITMAP Add(TGdiImage image) {
    auto* object = new TBitmapObject{std::move(image)};
    {
      const std::lock_guard guard(lock_);
      live_.insert(object);
    }
    TellObjectMade(TPlatformObject::poBitmap, object);
    return reinterpret_cast<HBITMAP>(object);
  }
  bool Delete(HGDIOBJ handle) {
    auto* object = reinterpret_cast<TBitmapObject*>(handle);
    {
      const std::lock_guard guard(lock_);
      // The pointer is only looked up, not followed, until it is known to be live. Of two deletes
      // of one handle, just the one that erases it goes on to free it.
      if (!live_.erase(object)) return false;
    }
    TellObjectFreed(TPlatformObject::poBitmap, object);
    delete object;
    return true;
  }
  // Runs use under the lock, so the object cannot be deleted meanwhile; use must not call the
  // table itself.
  template <class F>
  bool With(HGDIOBJ handle, F&& use) {
    auto* object = reinterpret_cast<TBitmapObject*>(handle);
    const std::lock_guard guard(lock_);
    if (!live_.count(object)) return false;
    use(*object);
    return true;
  }
 private:
  std::mutex lock_;
  std::unordered_set<TBitmapObject*> live_;
};

TBitmapTable& Bitmaps() {
  static TBitmapTable table;
  return table;
}

}  // namespace

HBITMAP CreateBitmapFromImage(TGdiImage Image) {
  return Bitmaps().Add(std::move(Image));
}

// The copy is made under the lock and stays valid after the bitmap is deleted; a handle that is
// not live gives nullopt.
std::optional<TGdiImage> GetBitmapImage(HBITMAP Bitmap) {
  std::optional<TGdiImage> copy;
  Bitmaps().With(Bitmap, [&](const TBitmapObject& object) { copy = object.Image; });
  return copy;
}

// Gives null if the resource is not found or does not decode. The caller frees the bitmap with
// DeleteObject.
HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  const HRSRC info = FindResourceW(hInstance, lpBitmapName, RT_BITMAP);
  const HGLOBAL data = info ? LoadResource(hInstance, info) : nullptr;
  if (!data) return nullptr;
  std::optional<TGdiImage> image =
      DecodeDIB(static_cast<const BYTE*>(LockResource(data)), SizeofResource(hInstance, info));
  return image ? CreateBitmapFromImage(std::move(*image)) : nullptr;
}

// A null pv asks for the size needed, and a buffer smaller than that gets nothing and 0. Row bytes
// round up to whole 16-bit words: 3 pixels of 24 bits are 72 bits, so (72 + 15) / 16 * 2 gives 10
// bytes.
int GetObjectW(HGDIOBJ h, int c, LPVOID pv) {
  BITMAP info{};
  const bool live = Bitmaps().With(h, [&](const TBitmapObject& object) {
    const TGdiImage& image = object.Image;
    // A device-dependent bitmap: rows padded to 16 bits, its bits not addressable.
    info = {0,
            image.Width,
            image.Height,
            static_cast<LONG>((image.Width * image.BitsPerPixel + 15) / 16 * 2),
            1,
            image.BitsPerPixel,
            nullptr};
  });
  if (!live) return 0;
  if (!pv) return static_cast<int>(sizeof info);
  if (c < static_cast<int>(sizeof info)) return 0;
  std::memcpy(pv, &info, sizeof info);
  return static_cast<int>(sizeof info);
}

BOOL DeleteObject(HGDIOBJ ho) {
  return Bitmaps().Delete(ho) ? TRUE : FALSE;
}
