// Keyboard and gamepad state shared by both backends.
#include "engine/input.h"

#include <iterator>

namespace {

// Indexed by code - kFirstPadCode.
constexpr unsigned kPadMasks[] = {
    HGEPAD_A,         HGEPAD_B,          HGEPAD_X,          HGEPAD_Y,         HGEPAD_DPAD_UP,
    HGEPAD_DPAD_DOWN, HGEPAD_DPAD_LEFT,  HGEPAD_DPAD_RIGHT, HGEPAD_START,     HGEPAD_BACK,
    HGEPAD_LEFT_THUMB, HGEPAD_RIGHT_THUMB, HGEPAD_LEFT_SHOULDER, HGEPAD_RIGHT_SHOULDER,
};
// Needs one mask per pad code, so a pad code added without its mask stops the build.
static_assert(std::size(kPadMasks) == kLastPadCode - kFirstPadCode + 1);

}  // namespace

unsigned padButtonMask(int code) {
  // Keyboard keys and other codes outside the pad range get mask 0, so held, pressed and released
  // then answer from the key arrays alone.
  if (code < kFirstPadCode || code > kLastPadCode) return 0;
  return kPadMasks[code - kFirstPadCode];
}

namespace engine {

void InputState::beginFrame() {
  pressed_.fill(false);
  released_.fill(false);
  lastKey_ = 0;
  // Snapshot for edge tests: if A is up here and a later setPad reports it down, pressed sees it
  // this frame only.
  prevButtons_ = buttons_;
}

void InputState::keyEvent(int key, bool down) {
  if (!inRange(key) || key == 0) return;
  if (down) {
    if (held_[key]) return;
    held_[key] = true;
    pressed_[key] = true;
    lastKey_ = key;
  } else {
    if (!held_[key]) return;
    held_[key] = false;
    released_[key] = true;
  }
}

void InputState::setPad(int pad, bool connected, unsigned buttons) {
  if (pad < 0 || pad >= kPadCount) return;
  // A disconnected slot keeps no buttons, and only the low 16 bits are kept.
  pads_[pad] = hgePadState{connected, connected ? (buttons & 0xFFFFu) : 0u};
  buttons_ = activeButtons();
}

unsigned InputState::activeButtons() const {
  // Counting down makes the highest-numbered connected pad win.
  for (int i = kPadCount - 1; i >= 0; --i) {
    if (pads_[i].connected) return pads_[i].buttons;
  }
  return 0;
}

void InputState::reset() {
  held_.fill(false);
  beginFrame();
  pads_.fill(hgePadState{false, 0});
  // beginFrame copied the old buttons into prevButtons_, so both are zeroed here.
  buttons_ = prevButtons_ = 0;
}

hgePadState InputState::pad(int pad) const {
  if (pad < 0 || pad >= kPadCount) return hgePadState{false, 0};
  return pads_[pad];
}

}  // namespace engine
