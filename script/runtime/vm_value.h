// The script value: a type tag, an integer or float payload and a shared text, 16 bytes.
//
// Stack cells, instruction operands, the return register _RETVAL and host-call
// arguments are all vm_values. Host functions only ever see OP_TYPE_INT,
// OP_TYPE_FLOAT and OP_TYPE_STRING. Only the assembled file has fixed widths;
// here a string points to a text block that copies of the value share, so a
// push, pop or mov of a text costs a count, never a copy of its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace script {

// The longest text a script value may hold, in bytes. A script doubling a
// text in a loop would otherwise take every byte there is: a concat past it
// ends the call with a VM error, and so does a host function that would hand
// a script, or build from its texts, anything longer (vm_script::failHostCall).
inline constexpr std::size_t kMaxStringLength = std::size_t{16} << 20;
// The error box's text for it.
inline constexpr const char* kStringTooLong = "String too long (16 MiB at most)";

// The bytes of a text, shared by every value that holds it and changed only
// by a sole owner (a write to a shared text copies it first). The counts are
// plain: the VM runs on one thread. kMaxStringLength keeps every size in 32 bits.
struct TextBlock {
  std::uint32_t refs;
  std::uint32_t length;
  std::uint32_t capacity;  // bytes after the header
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
  const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
  std::string_view view() const { return {bytes(), length}; }

  // A block of [text] with room for [capacity] bytes (at least the text's),
  // held once.
  static TextBlock* make(std::string_view text, std::size_t capacity);
  static void dispose(TextBlock* block);
};

}  // namespace script

// Value tags. DO NOT RENUMBER: tags 0-8 are stored as operand types in
// assembled files.
enum OpType : std::int32_t {
  OP_TYPE_NULL = -1,         // empty cell, frame marker cell, _RETVAL before any store
  OP_TYPE_INT = 0,           // [intValue]
  OP_TYPE_FLOAT = 1,         // [floatValue]
  OP_TYPE_STRING = 2,        // [text]
  OP_TYPE_STACK_INDEX = 3,   // operand: [intValue] = stack index, negative = from the frame base
  OP_TYPE_ARRAY_INDEX = 4,   // operand: array base and the stack index of the element index (in the file only)
  OP_TYPE_INSTR_INDEX = 5,   // operand: [intValue] = instruction index (line label)
  OP_TYPE_FUNC_INDEX = 6,    // operand: [intValue] = function index
  OP_TYPE_HOST_CALL = 7,     // operand: a host function (its name is kept apart, never in a value)
  OP_TYPE_RETVAL = 8,        // operand: names the register _RETVAL
  OP_TYPE_HOST_FRAME = 9,    // function marker of a host-started call: [intValue] = function
};

struct vm_value {
  std::int32_t type = OP_TYPE_NULL;
  union {
    std::int32_t intValue = 0;
    float floatValue;
  };

  vm_value() = default;
  vm_value(const vm_value& v) : type(v.type), intValue(v.intValue), text_(v.text_) { retain(text_); }
  // Takes [v]'s text; [v] keeps its tag with an empty text.
  vm_value(vm_value&& v) noexcept : type(v.type), intValue(v.intValue), text_(v.text_) { v.text_ = nullptr; }
  vm_value& operator=(const vm_value& v) {
    assign(v);
    return *this;
  }
  vm_value& operator=(vm_value&& v) noexcept {
    assign(static_cast<vm_value&&>(v));
    return *this;
  }
  ~vm_value() { release(text_); }

  static vm_value makeInt(std::int32_t v) {
    vm_value r;
    r.type = OP_TYPE_INT;
    r.intValue = v;
    return r;
  }
  static vm_value makeFloat(float v) {
    vm_value r;
    r.type = OP_TYPE_FLOAT;
    r.floatValue = v;
    return r;
  }
  static vm_value makeString(std::string_view v) {
    vm_value r;
    r.setString(v);
    return r;
  }

  // In-place stores. A stored number releases an old text.
  void setInt(std::int32_t v) {
    if (holdsText(type)) dropText();
    type = OP_TYPE_INT;
    intValue = v;
  }
  void setFloat(float v) {
    if (holdsText(type)) dropText();
    type = OP_TYPE_FLOAT;
    floatValue = v;
  }
  // A text of its own ("" holds no block).
  void setString(std::string_view v) {
    script::TextBlock* old = text_;
    text_ = v.empty() ? nullptr : script::TextBlock::make(v, v.size());
    release(old);  // after: [v] may be this value's text
    type = OP_TYPE_STRING;
  }
  // Copies tag, payload and text from [v], sharing the text. Safe when [v]
  // is this value. Values without texts copy inline, and so does a text this
  // value already shares: a loop passing one text through the same cells
  // touches no count.
  void assign(const vm_value& v) {
    if (!neitherHoldsText(v) && v.text_ != text_) [[unlikely]] {
      script::TextBlock* t = v.text_;
      retain(t);
      release(text_);
      text_ = t;
    }
    type = v.type;
    intValue = v.intValue;
  }
  // The same, taking [v]'s text ([v] keeps its tag with an empty text).
  void assign(vm_value&& v) {
    if (!neitherHoldsText(v) && &v != this) {
      release(text_);
      text_ = v.text_;
      v.text_ = nullptr;
    }
    type = v.type;
    intValue = v.intValue;
  }
  // Whether neither this value nor [v] has a text block to share or
  // release: one test of both pointers (only a string holds a block).
  bool neitherHoldsText(const vm_value& v) const {
    return (reinterpret_cast<std::uintptr_t>(text_) | reinterpret_cast<std::uintptr_t>(v.text_)) == 0;
  }
  void clear() {
    if (holdsText(type)) dropText();  // other tags never keep a text
    type = OP_TYPE_NULL;
    intValue = 0;
  }
  // Whether values of tag [t] carry a text; all others hold no block.
  // Host-call names live apart from values, so only strings do.
  static constexpr bool holdsText(std::int32_t t) { return t == OP_TYPE_STRING; }

  // The text of OP_TYPE_STRING, "" for other tags. Valid until this value
  // is next written.
  std::string_view textView() const { return text_ != nullptr ? text_->view() : std::string_view(); }
  std::size_t textLength() const { return text_ != nullptr ? text_->length : 0; }
  // Whether this value and [v] hold the same bytes; the same block (a copy
  // of one text) answers without reading them.
  bool sameText(const vm_value& v) const { return text_ == v.text_ || textView() == v.textView(); }
  // Writes to a string's text ([type] is OP_TYPE_STRING), copying a shared
  // one first. The caller keeps the result within kMaxStringLength. [tail]
  // may be this value's own text.
  void appendText(std::string_view tail);
  void setCharAt(std::size_t i, char c);
  void truncateText(std::size_t length);

  // Conversions. As integer: a float truncated (NaN 0, saturating), a string
  // by the script's atoi, other tags 0. As float: an integer converted, a
  // string by the script's atof, other tags 0.0. As text: decimal integer,
  // "%f" float, a string's own text, "" for other tags ("no text").
  std::int32_t asInt() const;
  float asFloat() const;
  std::string asText() const;

 private:
  static void retain(script::TextBlock* t) {
    if (t != nullptr) ++t->refs;
  }
  static void release(script::TextBlock* t) {
    if (t != nullptr && --t->refs == 0) script::TextBlock::dispose(t);
  }
  void dropText() {
    release(text_);
    text_ = nullptr;
  }
  // Makes the text this value's alone, with room for [capacity] bytes.
  void ownText(std::size_t capacity);

  // Null for every tag but OP_TYPE_STRING, and for "".
  script::TextBlock* text_ = nullptr;
};
static_assert(sizeof(vm_value) == 16, "a stack cell is a tag, a payload and a text pointer");
