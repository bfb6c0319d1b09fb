// #define substitution into the source lines, each line rewritten when the lexer reaches it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiler/compiler_tables.h"

namespace script {

// A substitution never makes a line longer than this: string values can
// hold the names of other defines, so each define could multiply the text.
constexpr std::size_t kMaxSubstitutedLine = 64 * 1024;
// What substituting a script's defines may cost: the bytes it reads and
// writes in one pass and the lines it makes (32 times the largest script,
// ten times what one of 80,000 defines takes: the lexer then reads them),
// and the bytes that defines taken one at a time near the line limit scan
// and move (at memory speed). Either makes a load of about a second.
constexpr std::uint64_t kSubstitutionBytes = std::uint64_t(128) << 20;
constexpr std::uint64_t kStepBytes = std::uint64_t(1) << 30;

// Gives each source line the text it would have if every #define, when
// parsed, rewrote at once every line holding no "#define": each whole-word
// occurrence of its name (matched exactly) replaced by its value, the search
// going on after the inserted text, and no replacement that would make the
// line longer than kMaxSubstitutedLine. Rather than every line at each
// define, a line takes the defines made since its last update in one pass
// when it is read; each define keeps its value with the later defines
// applied, for the next line that uses it.
class DefineExpansion {
 public:
  DefineExpansion(std::vector<std::string>& lines, const CompilerTables& tables);

  // The tables' last define was just added.
  void defined();
  // Brings line [index] up to every define made so far. False, leaving the
  // line as it was, once the script's substitution has cost either budget.
  bool update(std::size_t index);

 private:
  struct Define {
    std::string text;         // the value with the later defines before upTo applied
    std::uint32_t upTo = 0;
    std::uint64_t growth = 0; // what its replacements added, shrinking ones not counted
    bool plain = true;        // the name is made of identifier characters only
    bool risky = false;       // the value can give a line a "#define"
    bool usesRisky = false;   // text holds the value of a risky define
  };
  // A text with defines applied in one pass.
  struct Expanded {
    std::string text;  // empty when nothing was replaced: the text stays as it is
    std::uint64_t growth = 0;
    bool replaced = false;
    bool risky = false;
    bool tooLong = false;
  };

  std::int32_t plainDefineFrom(std::string_view word, std::uint32_t from) const;
  // Whether [word] may be a plain define's name (false is certain).
  bool mayBeName(std::string_view word) const {
    auto first = static_cast<unsigned char>(word[0]);
    return firstBytes_[first] && (lengths_ >> std::min<std::size_t>(word.size(), 63) & 1);
  }
  // Whether a word of [text] may be one (false is certain).
  bool mayNameOne(std::string_view text) const;
  bool tooLong(std::uint32_t index) const;
  void refresh(std::string_view text, std::uint32_t from);
  void pushStale(std::string_view text, std::uint32_t from);
  void expand(std::string_view text, std::uint32_t from, Expanded& out);
  bool needsSteps(std::uint32_t from) const;
  void stepByStep(std::string& line, std::uint32_t from);
  void spend(std::uint64_t bytes);
  bool spent() const { return passBytes_ > kSubstitutionBytes || stepBytes_ > kStepBytes; }

  std::vector<std::string>& lines_;
  const CompilerTables& tables_;
  std::vector<std::uint32_t> lineUpTo_;  // the defines each line has taken
  std::vector<Define> defines_;
  std::vector<std::uint32_t> unusualNames_;  // defines whose names are not plain
  // The first bytes and the lengths (63 for longer) of the plain names: most
  // words of a line name no define, and these turn them away without a lookup.
  std::array<bool, 256> firstBytes_{};
  std::uint64_t lengths_ = 0;
  std::vector<std::pair<std::uint32_t, bool>> stack_;  // refresh's work list
  std::uint64_t passBytes_ = 0;
  std::uint64_t stepBytes_ = 0;
};

}  // namespace script
