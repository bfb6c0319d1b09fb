// Conversions between script values, and the writes to their shared texts.
#include "script/runtime/vm_value.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "script/runtime/number_text.h"

namespace script {
namespace {

// Texts come and go by the million (a number appended to a key, a copy
// made before a write): the small blocks freed are kept for the next ones,
// a few per size, so most texts never reach the allocator.
constexpr std::uint32_t kClassCapacity[] = {20, 52};  // blocks of 32 and 64 bytes
// None under the address sanitizer, which could not see a kept block used.
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kKeptPerClass = 0;
#else
constexpr std::size_t kKeptPerClass = 64;
#endif
struct KeptBlocks {
  TextBlock* first = nullptr;
  std::size_t count = 0;
};
thread_local KeptBlocks tKept[std::size(kClassCapacity)];

int sizeClass(std::size_t capacity) {
  for (int c = 0; c < static_cast<int>(std::size(kClassCapacity)); ++c) {
    if (capacity <= kClassCapacity[c]) return c;
  }
  return -1;
}

// A free block links to the next over its own header.
TextBlock* nextKept(TextBlock* block) {
  TextBlock* next;
  std::memcpy(&next, static_cast<void*>(block), sizeof next);
  return next;
}

}  // namespace

TextBlock* TextBlock::make(std::string_view text, std::size_t capacity) {
  capacity = std::max(capacity, text.size());
  TextBlock* block = nullptr;
  if (int c = sizeClass(capacity); c >= 0) {
    capacity = kClassCapacity[c];
    KeptBlocks& kept = tKept[c];
    if (kept.first != nullptr) {
      block = kept.first;
      kept.first = nextKept(block);
      --kept.count;
    }
  }
  if (block == nullptr) block = static_cast<TextBlock*>(::operator new(sizeof(TextBlock) + capacity));
  block->refs = 1;
  block->length = static_cast<std::uint32_t>(text.size());
  block->capacity = static_cast<std::uint32_t>(capacity);
  if (!text.empty()) std::memcpy(block->bytes(), text.data(), text.size());
  return block;
}

void TextBlock::dispose(TextBlock* block) {
  int c = sizeClass(block->capacity);
  if (c >= 0 && tKept[c].count < kKeptPerClass) {
    KeptBlocks& kept = tKept[c];
    std::memcpy(static_cast<void*>(block), &kept.first, sizeof kept.first);
    kept.first = block;
    ++kept.count;
    return;
  }
  ::operator delete(block);
}

}  // namespace script

namespace {

// Room for a text growing to [needed] bytes from [length]: doubling, so a
// text built by appends is copied a logarithmic number of times; small
// texts get a little slack, as numbers are appended one by one.
std::size_t grownCapacity(std::size_t length, std::size_t needed) {
  constexpr std::size_t kSmallest = 20;  // a 32-byte block
  std::size_t grown = std::max({needed, 2 * length, kSmallest});
  return std::min(grown, std::max(needed, script::kMaxStringLength));
}

}  // namespace

void vm_value::ownText(std::size_t capacity) {
  script::TextBlock* old = text_;
  text_ = script::TextBlock::make(old != nullptr ? old->view() : std::string_view(), capacity);
  release(old);
}

void vm_value::appendText(std::string_view tail) {
  std::size_t length = textLength(), needed = length + tail.size();
  if (text_ == nullptr || text_->refs != 1 || text_->capacity < needed) {
    if (tail.empty()) return;
    // The tail may lie in the old block: copied before it is released.
    script::TextBlock* old = text_;
    text_ = script::TextBlock::make(textView(), grownCapacity(length, needed));
    std::memcpy(text_->bytes() + length, tail.data(), tail.size());
    text_->length = static_cast<std::uint32_t>(needed);
    release(old);
    return;
  }
  if (!tail.empty()) std::memcpy(text_->bytes() + length, tail.data(), tail.size());
  text_->length = static_cast<std::uint32_t>(needed);
}

void vm_value::setCharAt(std::size_t i, char c) {
  if (text_->refs != 1) ownText(text_->length);
  text_->bytes()[i] = c;
}

void vm_value::truncateText(std::size_t length) {
  if (text_ == nullptr || length >= text_->length) return;
  if (text_->refs != 1) {
    script::TextBlock* old = text_;
    text_ = length == 0 ? nullptr : script::TextBlock::make(old->view().substr(0, length), length);
    release(old);
    return;
  }
  text_->length = static_cast<std::uint32_t>(length);
}

std::int32_t vm_value::asInt() const {
  switch (type) {
    case OP_TYPE_INT: return intValue;
    case OP_TYPE_FLOAT: return script::floatToInt(floatValue);
    case OP_TYPE_STRING: return script::textToInt(textView());
    default: return 0;
  }
}

float vm_value::asFloat() const {
  switch (type) {
    case OP_TYPE_INT: return static_cast<float>(intValue);
    case OP_TYPE_FLOAT: return floatValue;
    case OP_TYPE_STRING: return script::textToFloat(textView());
    default: return 0.0f;
  }
}

std::string vm_value::asText() const {
  switch (type) {
    case OP_TYPE_INT: return script::intToText(intValue);
    case OP_TYPE_FLOAT: return script::floatToText(floatValue);
    case OP_TYPE_STRING: return std::string(textView());
    default: return std::string();
  }
}
