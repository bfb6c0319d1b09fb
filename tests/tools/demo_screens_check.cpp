// Checks screenshots of the demo route: each argument is FILE:X1,Y1,X2,Y2:TEST, and the
// region's pixels must pass TEST: "blue" (blue dominant on average), "warm" (red above
// blue), "dark" (mean brightness below 60), "bright" (some pixel above 200 in every
// channel), "busy" (at least 40 distinct colours), "smooth" (no row's median colour jumps
// by more than 24 in a channel from the row above: a background's seam), "legible" (text
// stands out at 3:1 or more, the least for large text: the region's brightest pixels,
// at the 97th percentile of luminance, against its median). Every file must also not be blank.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/textures.h"

namespace {

int failures = 0;

void fail(const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  ++failures;
}

struct Region {
  const engine::Texture& shot;
  int x1, y1, x2, y2;
  int channel(int x, int y, int c) const {
    return int(shot.pixels[std::size_t(y) * 800 + std::size_t(x)] >> (16 - 8 * c) & 0xFF);
  }
};

// The first row whose median colour jumps from the row above, or -1.
int seamRow(const Region& r) {
  std::vector<int> values;
  int above[3] = {0, 0, 0};
  for (int y = r.y1; y < r.y2; ++y) {
    for (int c = 0; c < 3; ++c) {
      values.clear();
      for (int x = r.x1; x < r.x2; ++x) values.push_back(r.channel(x, y, c));
      std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
      const int median = values[values.size() / 2];
      if (y > r.y1 && std::abs(median - above[c]) > 24) return y;
      above[c] = median;
    }
  }
  return -1;
}

double linear(int c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance contrast of the region's brightest pixels against its median.
double contrast(const Region& r) {
  std::vector<double> l;
  for (int y = r.y1; y < r.y2; ++y) {
    for (int x = r.x1; x < r.x2; ++x) {
      l.push_back(0.2126 * linear(r.channel(x, y, 0)) + 0.7152 * linear(r.channel(x, y, 1)) +
                  0.0722 * linear(r.channel(x, y, 2)));
    }
  }
  std::sort(l.begin(), l.end());
  return (l[l.size() * 97 / 100] + 0.05) / (l[l.size() / 2] + 0.05);
}

bool load(const std::string& path, engine::Texture& shot) {
  std::vector<unsigned char> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(f);
  std::string error;
  return engine::decodePng(bytes.data(), bytes.size(), shot, error) && shot.width == 800 && shot.height == 600;
}

void check(const std::string& arg) {
  std::size_t a = arg.find(':'), b = arg.rfind(':');
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (a == b || std::sscanf(arg.c_str() + a + 1, "%d,%d,%d,%d", &x1, &y1, &x2, &y2) != 4 || x1 < 0 || y1 < 0 ||
      x2 > 800 || y2 > 600 || x1 >= x2 || y1 >= y2)
    return fail("bad check " + arg);
  const std::string path = arg.substr(0, a), test = arg.substr(b + 1);
  engine::Texture shot;
  if (!load(path, shot)) return fail(path + ": not an 800 x 600 PNG");
  std::set<DWORD> all;
  for (DWORD p : shot.pixels) {
    all.insert(p & 0xFFFFFF);
    if (all.size() > 1) break;
  }
  if (all.size() < 2) return fail(path + ": blank");
  double r = 0, g = 0, bl = 0;
  bool bright = false;
  std::set<DWORD> colours;
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      DWORD p = shot.pixels[std::size_t(y) * 800 + std::size_t(x)];
      int pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
      r += pr, g += pg, bl += pb;
      bright = bright || (pr > 200 && pg > 200 && pb > 200);
      colours.insert(p & 0xFFFFFF);
    }
  }
  const double n = double(x2 - x1) * double(y2 - y1);
  r /= n, g /= n, bl /= n;
  const Region region{shot, x1, y1, x2, y2};
  const int seam = test == "smooth" ? seamRow(region) : -1;
  const double ratio = test == "legible" ? contrast(region) : 0;
  bool ok = test == "blue"      ? bl > r + 15 && bl > g
            : test == "warm"    ? r > bl + 15
            : test == "dark"    ? (r + g + bl) / 3 < 60
            : test == "bright"  ? bright
            : test == "busy"    ? colours.size() >= 40
            : test == "smooth"  ? seam < 0
            : test == "legible" ? ratio >= 3
                                : false;
  if (!ok) {
    char mean[96];
    std::snprintf(mean, sizeof mean, " (mean %.0f, %.0f, %.0f; %zu colours; seam row %d; contrast %.2f)", r, g, bl,
                  colours.size(), seam, ratio);
    fail(arg + mean);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) check(argv[i]);
  if (failures == 0) std::printf("demo screens: %d checks passed\n", argc - 1);
  return failures == 0 ? 0 : 1;
}
