// Floating texts, background covers and text-box characters made by a script stop at their caps: what passes one is refused, and said once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/xFloatingText.h"
#include "gfx/xTextBox.h"
#include "host/host_registration.h"
#include "stg/xBackgroundManager.h"
#include "tests/host/host_fixture.h"

namespace {

// Each function goes past its cap; the text boxes past both, a box's own
// (box 0) and all boxes' (box 4, once boxes 0 to 3 hold 1 Mi each).
constexpr const char* kScript = R"(
host htAddFloatingText(t, f, s, r, g, b, a, x0, y0, x1, y1, n, i, o);
host htAddBackgroundCover(image, speed, x, y, fade, mode);
host htCreateTextBox(x, y, w, h, font, size); host htSetTextBoxText(box, text); host htAddTextBoxText(box, text);
func floatingTexts() {
  var i;
  for (i = 0; i < 4100; ++i) htAddFloatingText("x", "none.ttf", 16, 1, 1, 1, 1, 0, 0, 9, 9, 600, 0, 0);
}
func covers() {
  var i;
  for (i = 0; i < 260; ++i) htAddBackgroundCover("enemy.png", 0, 0, 0, 0, 1);
}
func textBoxes() {
  var i;
  var s = "x";
  var first = htCreateTextBox(0, 0, 100, 100, "none.ttf", 16);
  for (i = 0; i < 20; ++i) s = s $ s;
  for (i = 1; i < 5; ++i) htCreateTextBox(0, 0, 100, 100, "none.ttf", 16);
  htSetTextBoxText(first, s);
  htAddTextBoxText(first, "y");
  for (i = 1; i < 4; ++i) htSetTextBoxText(first + i, s);
  htSetTextBoxText(first + 4, "y");
  htAddTextBoxText(first + 4, "y");
}
)";

class CollectionCapsTest : public host::test::HostScriptTest {
 protected:
  void SetUp() override {
    HostScriptTest::SetUp();
    RegisterHostSystemAPIs();
    RegisterHostFontAPIs();
    focusScript(kScript);
  }
  void resetAll() override {
    HostScriptTest::resetAll();
    xTextBoxManager::resetForTests();
    xBackgroundManager::resetForTests();
  }
  std::size_t linesWith(const std::string& words) const {
    const std::string text = log();
    std::size_t n = 0;
    for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) ++n;
    return n;
  }
};

struct Cap {
  const char* func;
  std::size_t cap;
  std::function<std::size_t()> count;
  std::function<void()> update;
  const char* logWords;
};

// Refused again after an update at the cap: still the one line.
TEST_F(CollectionCapsTest, PastTheCapScriptsAreRefusedWithOneLogLine) {
  const std::vector<Cap> caps = {
      {"floatingTexts", xFloatingTextManager::kMaxTexts, [] { return xFloatingTextManager::getInstance()->size(); },
       [] { xFloatingTextManager::getInstance()->update(); }, "4096 texts live"},
      {"covers", xBackgroundManager::kMaxCovers, [] { return xBackgroundManager::getInstance()->covers.size(); },
       [] { xBackgroundManager::getInstance()->update(); }, "256 covers shown"},
      {"textBoxes", xTextBox::kMaxTotalChars, [] { return xTextBox::totalChars(); },
       [] { xTextBoxManager::getInstance()->update(); }, "characters refused"},
  };
  for (const Cap& c : caps) {
    SCOPED_TRACE(c.func);
    call(c.func);
    c.update();
    call(c.func);
    EXPECT_EQ(c.count(), c.cap);
    EXPECT_EQ(linesWith(c.logWords), 1u) << log();
  }
  EXPECT_EQ(xTextBoxManager::getInstance()->getTextBox(0)->chars.size(), xTextBox::kMaxChars);
}

}  // namespace
