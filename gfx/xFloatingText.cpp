// Floating texts and their manager.
#include "gfx/xFloatingText.h"

#include "base/resource_path.h"
#include "base/saturating.h"
#include "base/xLogFile.h"
#include "gfx/hgeTTFont.h"
#include "gfx/xFontManager.h"

namespace {

// Made by getInstance on first use and deleted only by resetForTests, so all callers share this
// one manager.
xFloatingTextManager* gFloatingTexts = nullptr;

// The length of moveTo's glide, used both as the tween's last frame and as its duration.
constexpr int kMoveToFrames = 30;

}  // namespace

xFloatingText::xFloatingText(const std::string& textBytes, const std::string& fontName, int fontSize,
                             DWORD colourWord, float x0, float y0, float x1, float y1, int life, int fadeInFrames,
                             int fadeOutFrames_)
    : x(x0),
      y(y0),
      lifeFrames(life),
      fadeOutFrames(fadeOutFrames_),
      colour(colourWord),
      font(xFontManager::getInstance()->getTTFont(fontName, fontSize)),
      text(StringToWString(textBytes)) {
  // The font is shared, so this colour holds only until another user sets its own; render sets it
  // again before each draw.
  if (font) font->colour = colourWord;
  // A life of 0 or less aims no glide, and the text stays at (x0, y0).
  if (life > 0) moveTween.aim(std::uint32_t(life), float(life), x0, y0, x1, y1);
  // Without a fade-in the text shows at once at its own alpha.
  if (fadeInFrames > 0) {
    // The fade-in climbs from 0 to the colour's own alpha in equal steps: alpha 1 over 10 frames
    // steps 0.1 per update.
    fadeIn.end = std::uint32_t(fadeInFrames);
    fadeIn.target = colour.a;
    fadeIn.step = colour.a / float(fadeInFrames);
    colour.a = 0;
  }
}

void xFloatingText::moveTo(float toX, float toY) {
  // Reset first, so the 30-frame glide is counted from now and starts from where the text stands.
  moveTween.reset();
  moveTween.aim(kMoveToFrames, float(kMoveToFrames), x, y, toX, toY);
}

void xFloatingText::update() {
  scaleTween.update();
  if (scaleTween.active && font) font->scale = scaleTween.value;
  moveTween.update();
  if (moveTween.active) {
    x = moveTween.x;
    y = moveTween.y;
  }
  fadeIn.update();
  if (fadeIn.active) colour.a = fadeIn.value;

  // The saturating subtraction keeps lifeFrames - fadeOutFrames from overflowing. With life 60 and
  // fade-out 20 the fade-out begins at frame 40, the 41st update, since frame counts from 0.
  const int fadeOutStart = base::subSaturated(lifeFrames, fadeOutFrames);
  if (frame < fadeOutStart) {
    ++frame;
    return;
  }
  // The fade-out is aimed once, from whatever alpha the fade-in left, so it reaches 0 in
  // fadeOutFrames steps. With no fade-out frames nothing is aimed and the alpha stays as it is.
  if (frame == fadeOutStart && fadeOutFrames > 0) {
    fadeOut.reset();
    fadeOut.end = std::uint32_t(fadeOutFrames);
    fadeOut.value = colour.a;
    fadeOut.target = 0;
    fadeOut.step = -colour.a / float(fadeOutFrames);
  }
  fadeOut.update();
  if (fadeOut.active) colour.a = fadeOut.value;
  // The manager deletes a text only at its next update, so a dead text is still drawn once more.
  if (frame >= lifeFrames) alive = false;
  ++frame;
}

void xFloatingText::render() {
  if (!font) return;
  hgeColorRGB shown = colour;
  shown.Clamp();  // the tweens' last steps may leave the alpha a rounding error outside 0..1
  font->colour = shown.GetHWColor();
  font->Render(x, y, align, text);
}

xFloatingTextManager* xFloatingTextManager::getInstance() {
  if (!gFloatingTexts) gFloatingTexts = new xFloatingTextManager();
  return gFloatingTexts;
}

void xFloatingTextManager::resetForTests() {
  delete gFloatingTexts;
  gFloatingTexts = nullptr;
}

// An id holds the slot's generation in its upper 32 bits and the slot index in its lower 32.
gfx::FloatingTextId xFloatingTextManager::idOf(std::uint32_t slot) const {
  return gfx::FloatingTextId{(std::uint64_t(slots_[slot].generation) << 32) | slot};
}

gfx::FloatingTextId xFloatingTextManager::addText(const std::string& text, const std::string& fontName,
                                                  int fontSize, DWORD colour, float x0, float y0, float x1,
                                                  float y1, int lifeFrames, int fadeInFrames, int fadeOutFrames) {
  // The cap counts live texts, not slots; capReport_ decides whether this refusal is logged.
  if (order_.size() >= kMaxTexts) {
    if (capReport_.refuse()) WriteLog("xFloatingTextManager::addText: %zu texts live, no more are added", kMaxTexts);
    return gfx::kNoFloatingText;
  }
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = std::uint32_t(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[slot];
  // Bumping the generation stops every id of the slot's earlier texts from matching. Skipping 0
  // keeps even slot 0's id from equalling kNoFloatingText.
  if (++s.generation == 0) s.generation = 1;  // keeps every id non-zero
  s.text = std::make_unique<xFloatingText>(text, fontName, fontSize, colour, x0, y0, x1, y1, lifeFrames,
                                           fadeInFrames, fadeOutFrames);
  order_.push_back(slot);
  return idOf(slot);
}

xFloatingText* xFloatingTextManager::get(gfx::FloatingTextId id) {
  const auto raw = static_cast<std::uint64_t>(id);
  const auto slot = std::uint32_t(raw & 0xFFFFFFFF);
  // Between a deletion and the slot's reuse the generation still matches, but the slot's text is
  // null, so null comes back then as well.
  if (slot >= slots_.size() || slots_[slot].generation != std::uint32_t(raw >> 32)) return nullptr;
  return slots_[slot].text.get();
}

void xFloatingTextManager::update() {
  // order_ is rebuilt rather than erased from, which keeps creation order in one pass.
  std::vector<std::uint32_t> kept;
  kept.reserve(order_.size());
  for (std::uint32_t slot : order_) {
    Slot& s = slots_[slot];
    if (s.text->alive) {
      s.text->update();
      kept.push_back(slot);
    } else {
      // A dead text is deleted here without a further update, and its slot becomes free for
      // addText.
      s.text.reset();
      freeSlots_.push_back(slot);
    }
  }
  order_.swap(kept);
  capReport_.update(order_.size() < kMaxTexts);
}

void xFloatingTextManager::render() {
  // Texts are drawn in creation order, so a later one is drawn over an earlier one.
  for (std::uint32_t slot : order_) slots_[slot].text->render();
}
