// #define substitution: one pass a line, with each define's value kept expanded for the lines that use it.
#include "script/compiler/define_expansion.h"

#include <algorithm>
#include <functional>
#include <queue>

#include "script/compiler/lexer.h"
#include "script/runtime/number_text.h"

namespace script {

namespace {

constexpr std::string_view kDefineMark = "#define";

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// What replacing the name by the value adds to a line; nothing when it shrinks it.
std::uint64_t addedBy(const DefineRecord& define) {
  return define.value.size() > define.name.size() ? define.value.size() - define.name.size() : 0;
}

// Calls [f] with the bounds of each run of identifier characters in [text]
// that can be a define's name (a run that begins with a digit is a number).
template <typename F>
void forEachWord(std::string_view text, F&& f) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!isIdentChar(text[pos])) {
      ++pos;
      continue;
    }
    std::size_t start = pos;
    while (pos < text.size() && isIdentChar(text[pos])) ++pos;
    if (text[start] < '0' || text[start] > '9') f(start, pos);
  }
}

// One define over one line: every whole-word [name], searching again after
// each inserted value, and no replacement that makes the line longer than
// the limit. True when anything was replaced.
// [moved] counts the bytes the replacements move.
bool replaceWholeWords(std::string& line, const std::string& name, const std::string& value, std::uint64_t& moved) {
  bool replaced = false;
  std::size_t pos = 0;
  while ((pos = line.find(name, pos)) != std::string::npos) {
    std::size_t after = pos + name.size();
    bool whole = (pos == 0 || !isIdentChar(line[pos - 1])) && (after >= line.size() || !isIdentChar(line[after]));
    if (!whole) {
      ++pos;
      continue;
    }
    if (line.size() - name.size() + value.size() > kMaxSubstitutedLine) break;
    line.replace(pos, name.size(), value);
    pos += value.size();
    if (value.size() != name.size()) moved += line.size() - pos;
    replaced = true;
  }
  return replaced;
}

}  // namespace

DefineExpansion::DefineExpansion(std::vector<std::string>& lines, const CompilerTables& tables)
    : lines_(lines), tables_(tables), lineUpTo_(lines.size(), 0) {}

// A value can give a line a "#define" by holding one, or by beginning with
// "define" after a '#' in the line; then later defines skip that line.
void DefineExpansion::defined() {
  const auto index = std::uint32_t(defines_.size());
  const DefineRecord& record = tables_.defineAt(index);
  Define define;
  define.text = record.value;
  define.upTo = index + 1;
  define.plain = std::all_of(record.name.begin(), record.name.end(), isIdentChar);
  define.risky = record.value.find(kDefineMark) != std::string::npos || record.value.starts_with(kDefineMark.substr(1));
  if (!define.plain) unusualNames_.push_back(index);
  if (define.plain && !record.name.empty()) {
    auto first = static_cast<unsigned char>(record.name[0]);
    firstBytes_[first] = true;
    lengths_ |= std::uint64_t(1) << std::min<std::size_t>(record.name.size(), 63);
  }
  defines_.push_back(std::move(define));
}

void DefineExpansion::spend(std::uint64_t bytes) { passBytes_ = saturatingAdd(passBytes_, bytes); }

// The plain define that [word] names, when it is define [from] or a later one.
std::int32_t DefineExpansion::plainDefineFrom(std::string_view word, std::uint32_t from) const {
  if (!mayBeName(word)) return -1;
  std::int32_t index = tables_.findDefine(word);
  if (index < 0 || std::uint32_t(index) < from || std::size_t(index) >= defines_.size()) return -1;
  return defines_[std::size_t(index)].plain ? index : -1;
}

// Every line is asked once: most of its bytes begin no name, and are
// turned away before anything else is looked at.
bool DefineExpansion::mayNameOne(std::string_view text) const {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (!firstBytes_[c] || (c >= '0' && c <= '9')) continue;
    if (i > 0 && isIdentChar(text[i - 1])) continue;  // inside a word
    std::size_t end = i + 1;
    while (end < text.size() && isIdentChar(text[end])) ++end;
    if (mayBeName(text.substr(i, end - i))) return true;
    i = end - 1;
  }
  return false;
}

// A line that takes the value passes the limit on the way, whatever else it holds.
bool DefineExpansion::tooLong(std::uint32_t index) const {
  const DefineRecord& record = tables_.defineAt(index);
  return record.value.size() > kMaxSubstitutedLine ||
         saturatingAdd(addedBy(record), defines_[index].growth) > kMaxSubstitutedLine;
}

bool DefineExpansion::update(std::size_t index) {
  const auto count = std::uint32_t(defines_.size());
  if (index >= lines_.size() || lineUpTo_[index] == count) return true;
  if (spent()) return false;
  std::string& line = lines_[index];
  const std::uint32_t from = lineUpTo_[index];
  // Past the limit by more than the longest name, no replacement can bring
  // the line within it.
  if (line.size() > kMaxSubstitutedLine + kTokenBufferSize || line.find(kDefineMark) != std::string::npos) {
    lineUpTo_[index] = count;
    return true;
  }
  std::string text;
  bool oneByOne = !unusualNames_.empty() && unusualNames_.back() >= from;
  if (!oneByOne && line.size() <= kMaxSubstitutedLine && !mayNameOne(line)) {
    // Most lines name no define: the pass below would read this one three
    // times over and change nothing, and it is counted so.
    spend(3 * std::uint64_t(line.size()));
    if (spent()) return false;
    lineUpTo_[index] = count;
    return true;
  }
  if (!oneByOne) {
    refresh(line, from);
    Expanded out;
    expand(line, from, out);
    // The pass gives the result of the defines made one after another
    // unless their order matters: a "#define" made on the way stops the
    // later ones, and near the limit it decides which replacements fit.
    oneByOne = out.risky || saturatingAdd(line.size(), out.growth) > kMaxSubstitutedLine;
    if (!oneByOne && !out.replaced) {
      if (spent()) return false;
      lineUpTo_[index] = count;
      return true;
    }
    text = std::move(out.text);
  }
  if (oneByOne) {
    text = line;
    stepByStep(text, from);
    spend(text.size());
  }
  if (spent()) return false;
  line = std::move(text);
  lineUpTo_[index] = count;
  return true;
}

// Brings the kept values that [text] uses from define [from] on up to date,
// the values they use first, without recursion: a chain of defines each
// naming the next can be as long as the script.
void DefineExpansion::refresh(std::string_view text, std::uint32_t from) {
  pushStale(text, from);
  while (!stack_.empty()) {
    auto [index, ready] = stack_.back();
    stack_.pop_back();
    Define& define = defines_[index];
    if (define.upTo == defines_.size()) continue;
    if (!ready) {
      stack_.emplace_back(index, true);
      pushStale(define.text, define.upTo);
      continue;
    }
    Expanded out;
    expand(define.text, define.upTo, out);
    if (out.replaced || out.tooLong) define.text = std::move(out.text);
    define.growth = saturatingAdd(define.growth, out.growth);
    define.usesRisky = define.usesRisky || out.risky;
    define.upTo = std::uint32_t(defines_.size());
  }
}

// A value that passes the limit is never used, so it is not brought up to date.
void DefineExpansion::pushStale(std::string_view text, std::uint32_t from) {
  spend(text.size());
  forEachWord(text, [&](std::size_t start, std::size_t end) {
    std::int32_t index = plainDefineFrom(text.substr(start, end - start), from);
    if (index >= 0 && defines_[std::size_t(index)].upTo < defines_.size() && !tooLong(std::uint32_t(index)))
      stack_.emplace_back(std::uint32_t(index), false);
  });
}

// [text] with each word that names define [from] or a later one replaced by
// that define's kept value, which is up to date. The text is not made once
// it passes the limit: it would not be used.
void DefineExpansion::expand(std::string_view text, std::uint32_t from, Expanded& out) {
  std::size_t copied = 0;
  forEachWord(text, [&](std::size_t start, std::size_t end) {
    std::int32_t index = plainDefineFrom(text.substr(start, end - start), from);
    if (index < 0 || out.tooLong) return;
    const Define& define = defines_[std::size_t(index)];
    out.growth = tooLong(std::uint32_t(index))
                     ? UINT64_MAX
                     : saturatingAdd(out.growth, addedBy(tables_.defineAt(std::size_t(index))) + define.growth);
    out.risky = out.risky || define.risky || define.usesRisky;
    if (out.growth > kMaxSubstitutedLine) {
      out.tooLong = true;
      return;
    }
    out.text.append(text.substr(copied, start - copied)).append(define.text);
    out.replaced = true;
    copied = end;
  });
  if (!out.tooLong && out.replaced) out.text.append(text.substr(copied));
  // Counted as if the unchanged text had been copied too.
  spend(text.size() + (out.replaced || out.tooLong ? out.text.size() : text.size()));
}

// The defines one at a time in the order they were made, each over the whole
// line; only those that can occur are tried: the ones the line's words and
// the inserted values name, and every define whose name is not plain (it
// can match across words).
void DefineExpansion::stepByStep(std::string& line, std::uint32_t from) {
  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> next;
  auto pushWords = [&](std::string_view text, std::uint32_t after) {
    forEachWord(text, [&](std::size_t start, std::size_t end) {
      std::int32_t index = plainDefineFrom(text.substr(start, end - start), after);
      if (index >= 0) next.push(std::uint32_t(index));
    });
  };
  pushWords(line, from);
  for (auto it = std::lower_bound(unusualNames_.begin(), unusualNames_.end(), from); it != unusualNames_.end(); ++it)
    next.push(*it);
  std::int64_t last = -1;
  while (!next.empty() && !spent()) {
    std::uint32_t index = next.top();
    next.pop();
    if (std::int64_t(index) <= last) continue;
    last = index;
    const DefineRecord& define = tables_.defineAt(index);
    // Even the first replacement would pass the limit.
    if (line.size() + define.value.size() > kMaxSubstitutedLine + define.name.size()) continue;
    stepBytes_ = saturatingAdd(stepBytes_, line.size());
    if (!replaceWholeWords(line, define.name, define.value, stepBytes_)) continue;
    if (line.find(kDefineMark) != std::string::npos) return;
    pushWords(define.value, index + 1);
  }
}

}  // namespace script
