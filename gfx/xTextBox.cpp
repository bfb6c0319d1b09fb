// Text boxes and the manager that keeps the scripts' boxes by index.
#include "gfx/xTextBox.h"

#include <algorithm>

#include "base/xLogFile.h"
#include "gfx/hgeTTFont.h"
#include "gfx/xFontManager.h"
#include "gfx/xSprite.h"
#include "gfx/xSpriteCharac.h"

namespace {

// The indicator's one animation: setIndicator cuts 30 frames of width w from a single strip
// starting at x 0 and loops them.
constexpr std::int32_t kIndicatorAnim = 0;
constexpr int kIndicatorFrames = 30;
// The indicator sits this far above the pen, on the last line's text.
constexpr float kIndicatorRaise = 5;

// The colour of a box whose font was not found.
const hgeColorRGB kWhite(1, 1, 1, 1);

// Packs a character's stored colour into the word the font draws with.
DWORD wordOf(const TextBoxChar& c) { return hgeColorRGB(c.r, c.g, c.b, c.a).GetHWColor(); }

}  // namespace

xTextBox::xTextBox(const gfx::BoxArea& area, const std::string& fontName, int fontSize)
    : engine(hgeCreate(HGE_VERSION)),
      x(area.x),
      y(area.y),
      width(area.width),
      height(area.height),
      font(xFontManager::getInstance()->getTTFont(fontName, fontSize)) {
  revealCounter.start(kRevealFrames, true);
  // The font is shared, so the starting gradient is whatever colour its last user left on it.
  topColor = bottomColor = font != nullptr ? hgeColorRGB(font->colour) : kWhite;
}

xTextBox::~xTextBox() {
  // totalChars_ counts the characters of all boxes, so this box's share leaves with it.
  totalChars_ -= chars.size();
  // Balances the hgeCreate in the constructor.
  engine->Release();
}

bool xTextBox::admits(std::size_t kept, std::size_t added) const {
  // The characters held by every other box. The checks subtract rather than add, so no sum can
  // overflow while the counts stay within the caps. setText passes 0 as kept because its old text
  // goes; addText passes the current count.
  const std::size_t others = totalChars_ - chars.size();
  if (added <= kMaxChars - kept && added <= kMaxTotalChars - others - kept) return true;
  if (capReport_.refuse()) {
    WriteLog("xTextBox: a text of %zu characters refused: a box holds %zu, all boxes together %zu", added, kMaxChars,
             kMaxTotalChars);
  }
  return false;
}

void xTextBox::append(const std::wstring& text) {
  // One allocation for a whole text: growing by doubling leaves up to half unused.
  if (chars.capacity() - chars.size() < text.size()) {
    // A box of 100 characters without spare room reserves 200 for 10 more, and 400 for 300 more.
    chars.reserve(std::max(chars.size() + text.size(), 2 * chars.size()));
  }
  totalChars_ += text.size();
  for (wchar_t unit : text) {
    // While a fade-in is on, new characters start transparent and Render raises them.
    chars.push_back({unit, topColor.r, topColor.g, topColor.b, fadeInOn ? 0.0f : topColor.a});
  }
  // Without a reveal the whole text shows at once; with one, Update shows one more character each
  // time the counter fires.
  if (!revealOn) shownCount = chars.size();
}

bool xTextBox::setText(const std::wstring& text) {
  // admits runs before anything is cleared, so a refused text leaves the old one in place.
  if (!admits(0, text.size())) return false;
  shownCount = 0;
  totalChars_ -= chars.size();
  chars.clear();
  if (fadeInOn) topColor.a = 0;
  append(text);
  // The reveal starts over, the gradient is spread over the new characters, and any fade-out ends.
  revealCounter.start(kRevealFrames, true);
  setGradient(topColor.GetHWColor(), bottomColor.GetHWColor());
  fadeOutOn = false;
  return true;
}

bool xTextBox::addText(const std::wstring& text) {
  if (!admits(chars.size(), text.size())) return false;
  append(text);
  return true;
}

void xTextBox::setGradient(DWORD top, DWORD bottom) {
  topColor.SetHWColor(top);
  bottomColor.SetHWColor(bottom);
  hgeColorRGB span = bottomColor - topColor;
  float n = static_cast<float>(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    // Character i gets top + span * i / n: with 4 characters the fractions are 0, 0.25, 0.5 and
    // 0.75, so the last one never quite reaches the bottom colour. With no characters the loop
    // never runs, so n of 0 never divides.
    hgeColorRGB c = topColor + span * (static_cast<float>(i) / n);
    chars[i].r = c.r;
    chars[i].g = c.g;
    chars[i].b = c.b;
    chars[i].a = fadeInOn ? 0 : c.a;
  }
}

void xTextBox::setFrame(const std::string& imageName, float offsetX, float offsetY) {
  textOffsetX = offsetX;
  textOffsetY = offsetY;
  frameSprite = std::make_unique<xSprite>(imageName);
}

void xTextBox::setIndicator(const std::string& imageName, float w, float h) {
  indicator = std::make_unique<xSpriteCharacWithAnim>(imageName, 0, 0, w, h);
  indicator->addAnim(kIndicatorAnim, kIndicatorFrames);
  for (int i = 0; i < kIndicatorFrames; ++i) indicator->addAnimFrame(kIndicatorAnim, float(i) * w, 0, w, h);
  indicator->playAnim(kIndicatorAnim, kIndicatorFrames, true);
  indicatorOn = true;
}

void xTextBox::moveTo(std::uint32_t frames, float toX, float toY) {
  // Zero frames jumps there at once and stops any glide that was running.
  if (frames == 0) {
    x = toX;
    y = toY;
    moveTween.reset();
    return;
  }
  // A counter already past the end would finish the move at the next
  // update without moving.
  if (moveTween.counter > frames) moveTween.counter = 0;
  moveTween.aim(frames, float(frames), x, y, toX, toY);
}

void xTextBox::Update(float) {
  if (revealOn) {
    revealCounter.step();
    if (revealCounter.state == xFrameCounter::kFired && shownCount < chars.size()) ++shownCount;
  }
  moveTween.update();
  if (moveTween.active) {
    x = moveTween.x;
    y = moveTween.y;
  }
  // The indicator animates only once every character is shown.
  if (indicatorOn && indicator && isAllShown()) indicator->update();
}

// GetTextSize gives the pixel size as the height, so this is one line's step.
int xTextBox::lineHeight() const { return font != nullptr ? font->GetTextSize(L"A").height : 0; }

int xTextBox::charWidth(wchar_t unit) const {
  // One unit's advance plus the font's kerning width.
  return font != nullptr ? font->GetTextSize(std::wstring_view(&unit, 1)).width : 0;
}

void xTextBox::Render() {
  if (frameSprite) {
    frameSprite->setPos(x, y);
    frameSprite->render();
  }
  // Without a font no character draws and no fade shows; the walk then
  // only places the indicator. A box of a million such characters made
  // every frame would otherwise walk them all, frame after frame.
  const bool showsIndicator = indicatorOn && indicator && isAllShown();
  if (font == nullptr && !showsIndicator) return;
  float penX = x + textOffsetX;
  float penY = y + textOffsetY;
  int line = lineHeight();
  // The i < chars.size() test keeps the walk inside the text even if shownCount is larger.
  for (std::size_t i = 0; i < shownCount && i < chars.size(); ++i) {
    TextBoxChar& c = chars[i];
    // A newline only moves the pen: it is not drawn and not faded.
    if (c.text == L'\n') {
      penX = x + textOffsetX;
      penY += float(line);
      continue;
    }
    if (font != nullptr) {
      font->colour = wordOf(c);
      font->Render(penX, penY, 0, std::wstring_view(&c.text, 1));
    }
    // Once per drawn frame, for shown characters only.
    if (fadeOutOn) {
      // Both fades stop at their ends, alpha 0 and 1, so a character's alpha never leaves 0..1
      // here.
      c.a = fadeStep >= c.a ? 0 : c.a - fadeStep;
    } else if (fadeInOn) {
      c.a = c.a >= 1 - fadeStep ? 1 : c.a + fadeStep;
    }
    penX += float(charWidth(c.text)) + letterSpacing;
    // The character that crossed the edge is already drawn.
    if (penX > x + width) {
      penX = x + textOffsetX;
      penY += float(line);
      // The walk ends at the first wrap below the box's bottom; later characters are neither drawn
      // nor faded, and the indicator sits where the walk stopped.
      if (penY > y + height) break;
    }
  }
  if (showsIndicator) {
    // The indicator follows the last character the walk reached.
    indicator->setPos(penX, penY - kIndicatorRaise);
    indicator->render();
  }
}

// ---- xTextBoxManager ----

namespace {

std::unique_ptr<xTextBoxManager>& instance() {
  // Built lazily by getInstance and destroyed only by resetForTests or at program exit.
  static std::unique_ptr<xTextBoxManager> manager;
  return manager;
}

}  // namespace

xTextBoxManager* xTextBoxManager::getInstance() {
  if (!instance()) instance().reset(new xTextBoxManager());
  return instance().get();
}

void xTextBoxManager::resetForTests() {
  instance().reset();
  // The cap report is static and shared by all boxes, so it is reset along with the manager.
  xTextBox::resetCapReport();
}

int xTextBoxManager::createTextBox(const std::string& fontName, const gfx::BoxArea& area, int fontSize) {
  auto box = std::make_unique<xTextBox>(area, fontName, fontSize);
  // The lowest emptied index is filled first, so indices freed by deleteTextBox are handed out
  // again.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (!boxes[i]) {
      boxes[i] = std::move(box);
      return static_cast<int>(i);
    }
  }
  boxes.push_back(std::move(box));
  return static_cast<int>(boxes.size() - 1);
}

int xTextBoxManager::addTextBox(const std::string& fontName, const gfx::BoxArea& area) {
  // The default font size is 16.
  return createTextBox(fontName, area, 16);
}

void xTextBoxManager::deleteTextBox(int index) {
  // Indices out of range or already empty are ignored. The slot stays, so every other box keeps
  // its index.
  if (getTextBox(index) != nullptr) boxes[static_cast<std::size_t>(index)].reset();
}

xTextBox* xTextBoxManager::getTextBox(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= boxes.size()) return nullptr;
  return boxes[static_cast<std::size_t>(index)].get();
}

void xTextBoxManager::update() {
  for (auto& box : boxes)
    if (box) box->Update(0.0f);
  // Runs once per frame, after every box has been updated.
  xTextBox::updateCapReport();
}

void xTextBoxManager::render() {
  for (auto& box : boxes)
    if (box) box->Render();
}
