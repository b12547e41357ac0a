// Draws the plug-in's three bitmaps and writes them as 24-bit .bmp files into the folder
// given on the command line: a yellow magnifying glass lying across a dark-blue ring with
// a grey cross-hair, on lime (the colour masked out when the bitmaps are shown).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Rgb {
  double r, g, b;
};

constexpr Rgb kLime{0, 255, 0};
constexpr Rgb kRing{22, 40, 120};
constexpr Rgb kCrossHair{128, 128, 128};
constexpr Rgb kGlass{214, 236, 255};
constexpr Rgb kRimFace{255, 214, 0};
constexpr Rgb kRimShade{190, 130, 0};
constexpr Rgb kHandleFace{240, 190, 0};
constexpr Rgb kRedCross{220, 0, 0};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Point {
  double x, y;
};

double Distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance from p to the segment ab.
double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// The picture's geometry in pixels of an image Size wide, its lines snapped to the pixel grid.
struct Design {
  int size;
  bool redCross;
  double unit = size / 16.0;
  double line = std::max(1.0, std::round(unit));
  Point centre{std::round(size * 7.0 / 16) + line / 2, std::round(size * 7.0 / 16) + line / 2};
  double ringRadius = 6.0 * unit;
  double ringWidth = std::max(1.5, 1.6 * unit);
  Point lens{centre.x - line, centre.y - line};
  double lensRadius = 3.4 * unit;
  double rimWidth = std::max(1.2, 1.2 * unit);
  Point handleEnd{size - 1.3 * unit, size - 1.3 * unit};
  double handleWidth = std::max(2.0, 2.2 * unit);
  // Small pictures take each pixel's main colour, so a one-pixel line stays one pure colour.
  bool crisp = size < 20;

  // The colour at p, or none where the background shows.
  std::optional<Rgb> At(Point p) const {
    std::optional<Rgb> colour;
    const double fromCentre = Distance(p, centre);
    if (std::abs(fromCentre - ringRadius) <= ringWidth / 2) colour = kRing;
    const double reach = ringRadius + ringWidth / 2 + line;
    const bool onVertical = std::abs(p.x - centre.x) <= line / 2 && std::abs(p.y - centre.y) <= reach;
    const bool onHorizontal = std::abs(p.y - centre.y) <= line / 2 && std::abs(p.x - centre.x) <= reach;
    if (onVertical || onHorizontal) colour = kCrossHair;

    // The handle starts under the glass and its frame, which are drawn over its root.
    const Point handleStart{lens.x + lensRadius * 0.7, lens.y + lensRadius * 0.7};
    if (SegmentDistance(p, handleStart, handleEnd) <= handleWidth / 2) {
      // Light comes from the top left: the half of the handle below its axis is in shade.
      const double side = (p.y - handleStart.y) * (handleEnd.x - handleStart.x) -
                          (p.x - handleStart.x) * (handleEnd.y - handleStart.y);
      colour = side > 0 ? Mix(kHandleFace, kRimShade, 0.55) : kHandleFace;
    }

    const double fromLens = Distance(p, lens);
    // With a red cross the glass is clear of what lies behind, so the cross reads at 16 pixels.
    if (fromLens <= lensRadius) colour = colour && !redCross ? Mix(*colour, kGlass, 0.6) : kGlass;
    if (redCross && fromLens <= lensRadius) {
      const double arm = 2.0 * unit;
      const double d =
          std::min(SegmentDistance(p, {lens.x - arm, lens.y - arm}, {lens.x + arm, lens.y + arm}),
                   SegmentDistance(p, {lens.x - arm, lens.y + arm}, {lens.x + arm, lens.y - arm}));
      if (d <= line * 0.45) colour = kRedCross;
    }
    if (std::abs(fromLens - lensRadius - rimWidth / 2) <= rimWidth / 2) {
      const bool lowerRight = (p.x - lens.x) + (p.y - lens.y) > lensRadius * 0.9;
      colour = lowerRight ? Mix(kRimFace, kRimShade, 0.5) : kRimFace;
    }
    return colour;
  }
};

// Each pixel from 8 x 8 samples: drawn where most samples hit the picture, so the edge
// against lime stays hard; inside, the samples blend, or the commonest wins when crisp.
std::vector<Rgb> Render(const Design& design) {
  constexpr int kSamples = 8;
  std::vector<Rgb> pixels;
  for (int y = 0; y < design.size; ++y)
    for (int x = 0; x < design.size; ++x) {
      std::vector<Rgb> hits;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          if (const auto colour = design.At({x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples}))
            hits.push_back(*colour);
      if (hits.size() * 2 < kSamples * kSamples) {
        pixels.push_back(kLime);
      } else if (design.crisp) {
        const auto same = [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
        pixels.push_back(*std::max_element(hits.begin(), hits.end(), [&](Rgb a, Rgb b) {
          return std::count_if(hits.begin(), hits.end(), [&](Rgb c) { return same(a, c); }) <
                 std::count_if(
                     hits.begin(), hits.end(), [&](Rgb c) { return same(b, c); });
        }));
      } else {
        Rgb sum{0, 0, 0};
        for (const Rgb& c : hits) sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        const double n = static_cast<double>(hits.size());
        pixels.push_back({sum.r / n, sum.g / n, sum.b / n});
      }
    }
  return pixels;
}

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A bottom-up, uncompressed 24-bit .bmp file.
std::string BmpFile(const std::vector<Rgb>& pixels, int size) {
  const uint32_t stride = (size * 3 + 3) / 4 * 4;
  const uint32_t imageSize = stride * size;
  std::string out = "BM";
  PutLe(out, 14 + 40 + imageSize, 4);
  PutLe(out, 0, 4);
  PutLe(out, 14 + 40, 4);
  for (uint32_t field : {40u, uint32_t(size), uint32_t(size)}) PutLe(out, field, 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  for (uint32_t field : {0u, imageSize, 2835u, 2835u, 0u, 0u}) PutLe(out, field, 4);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const Rgb& c = pixels[y * size + x];
      for (double channel : {c.b, c.g, c.r})
        out += static_cast<char>(std::lround(std::clamp(channel, 0.0, 255.0)));
    }
    out.append(stride - size * 3, '\0');
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: drawbitmaps OUTPUT_FOLDER\n");
    return 2;
  }
  const struct {
    const char* file;
    int size;
    bool redCross;
  } bitmaps[] = {{"TRPNMenuBitMap16x16.bmp", 16, true},
                 {"TRPNSplashScreenBitMap24x24.bmp", 24, false},
                 {"TRPNSplashScreenBitMap48x48.bmp", 48, false}};
  for (const auto& bitmap : bitmaps) {
    const std::string path = std::string(argv[1]) + "/" + bitmap.file;
    std::ofstream out(path, std::ios::binary);
    out << BmpFile(Render(Design{bitmap.size, bitmap.redCross}), bitmap.size);
    if (!out) {
      std::fprintf(stderr, "drawbitmaps: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
