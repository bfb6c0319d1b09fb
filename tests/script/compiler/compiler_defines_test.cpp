// #define substitution: a compiled script's lines are those of rewriting every line at each define, in the order the defines were made.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "script/runtime/number_text.h"
#include "tests/script/compiler/compiler_fixture.h"

namespace {

using Lines = std::vector<std::string>;

constexpr std::size_t kLimit = 64 * 1024;

// The plain way: each define, as it was made, over every line that holds no
// "#define"; whole words, the search going on after each inserted value, and
// no replacement past the length limit.
Lines oneDefineAtATime(Lines lines, const script::CompilerTables& tables) {
  for (std::size_t d = 0; d < tables.defineCount(); ++d) {
    const std::string& name = tables.defineAt(d).name;
    const std::string& value = tables.defineAt(d).value;
    for (std::string& line : lines) {
      if (line.find("#define") != std::string::npos) continue;
      for (std::size_t pos = 0; (pos = line.find(name, pos)) != std::string::npos;) {
        std::size_t after = pos + name.size();
        if ((pos > 0 && script::isIdentChar(line[pos - 1])) || (after < line.size() && script::isIdentChar(line[after]))) {
          ++pos;
        } else if (line.size() - name.size() + value.size() > kLimit) {
          break;
        } else {
          line.replace(pos, name.size(), value);
          pos += value.size();
        }
      }
    }
  }
  return lines;
}

// [source] has no comments and no empty lines, so its lines are the compiler's.
void expectLinesOfOneDefineAtATime(const std::string& source) {
  compiler_test::Compiled compiled = compiler_test::compileText(source);
  Lines lines;
  for (std::size_t start = 0; start < source.size();) {
    std::size_t end = std::min(source.find('\n', start), source.size());
    lines.push_back(source.substr(start, end - start));
    start = end + 1;
  }
  const xCompilerState& state = compiled.compiler->state();
  ASSERT_EQ(state.lines, oneDefineAtATime(lines, state.tables)) << source.substr(0, 2000);
}

TEST(CompilerDefines, LinesAreThoseOfOneDefineAtATime) {
  const std::string longName(1000, 'L');
  auto uses = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += " $ A";
    return text;
  };
  auto words = [](const std::string& word, int n) {
    std::string text = word;
    for (int i = 1; i < n; ++i) text += " " + word;
    return text;
  };
  const std::string cases[] = {
      // Chains: a value naming a later define is rewritten by it, one naming an earlier define is not.
      "var a; var b;\n#define A B;\n#define B 5;\nfunc f() { a = A; b = B; }",
      "var a; var b;\n#define B 5;\n#define A B;\nfunc f() { a = A; b = B; }",
      // Whole words only; lines before the define and strings too.
      "var MAXIMUM; var s;\nfunc f() { MAXIMUM = MAX+1; s = \"MAX MAXI _MAX 1MAX\"; }\n#define MAX 10;",
      // String values naming later defines multiply; a self-naming value stays.
      "#define S \"T T\";\n#define T \"U U\";\n#define U 1;\n#define V V;\nvar s;\nfunc f() { s = S $ V; }",
      // A value that makes a "#define" stops the later defines in that line.
      "#define A defineX;\n#define defineX 1;\n#define Y 2;\nvar y = #A + Y + defineX;\nvar z = Y;",
      "#define H \"#define\";\n#define Z 3;\nvar s = Z $ H $ Z;\nvar z = Z;",
      // Names that are no identifiers match across words.
      "#define @x 1;\n#define a@b 2;\n#define b 3;\nvar q = @x + a@b + @x@b + b;",
      // Near the limit the order decides what fits (a value is one token: at most 1025 characters).
      "#define A \"" + std::string(1000, 'y') + "\";\nvar s = \"" + std::string(63000, 'z') + "\" $ A $ A $ A;",
      "#define A " + longName + ";\n#define " + longName + " 1;\nvar s = \"" + std::string(10000, 'z') + "\"" + uses(60) +
          ";\nvar t = 1" + uses(100) + ";",
      "#define A \"" + words("B", 300) + "\";\n#define B \"" + words("C", 300) + "\";\n#define C 1;\nvar s = A;",
      "#define A 1;\nvar s = \"" + std::string(kLimit + 2000, 'z') + "\" $ A;",
      // A define written with a blank after '#' rewrites its own line as the lexer reads it.
      "# define A 12345; var q;\nvar r = A;",
  };
  for (const std::string& source : cases) expectLinesOfOneDefineAtATime(source);
}

// Random scripts of defines and uses: names that chain, strings of names,
// values that make "#define", names that are no identifiers.
TEST(CompilerDefines, RandomScriptsGiveTheLinesOfOneDefineAtATime) {
  const std::vector<std::string> names = {"A", "B", "C", "D", "ab", "a@b", "defineQ", "_x", "Q"};
  const std::vector<std::string> values = {"1",        "2.5",          "A",         "B",           "C",
                                           "defineQ",  "\"A B\"",      "\"C;C C\"", "\"#define\"", "\"Q\"",
                                           "\"D ab\"", "\"a@b _x A\"", "_x",        "Q"};
  std::mt19937 random(20240611);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  for (int script = 0; script < 400; ++script) {
    std::string source;
    std::vector<std::string> unused = names;
    for (int line = 0; line < 12; ++line) {
      if (!unused.empty() && random() % 3 == 0) {
        std::size_t which = random() % unused.size();
        source += "#define " + unused[which] + " " + pick(values) + ";\n";
        unused.erase(unused.begin() + std::ptrdiff_t(which));
      } else {
        source += "var g" + std::to_string(line) + " = " + pick(names) + " $ #" + pick(names) + " $ \"" +
                  pick(names) + " " + pick(names) + "\" + " + pick(names) + ";\n";
      }
    }
    source.pop_back();
    expectLinesOfOneDefineAtATime(source);
  }
}

// Near the line limit the defines go one at a time, each over the whole
// line: long lines naming thousands of them end the compile once they have
// cost what a load may spend, instead of freezing it.
TEST(CompilerDefines, SubstitutionPastItsBudgetIsAParserError) {
  std::string source, line = " = 1";
  for (int i = 0; i < 8000; ++i) {
    source += "#define N" + std::to_string(i) + " M" + std::to_string(i) + ";\n";
    line += " $ N" + std::to_string(i);
  }
  source += "#define G \"" + std::string(1000, 'g') + "\";\n";
  for (int i = 0; i < 8; ++i) line += " $ G";
  for (int i = 0; i < 4; ++i) source += "var s" + std::to_string(i) + line + ";\n";
  compiler_test::Compiled compiled = compiler_test::compileText(source + "var t;");
  EXPECT_EQ(compiler_test::parserError(compiled), "Define substitution too large");
  EXPECT_GT(compiled.diagnostics.back().line, 8001) << "the first long line is within it";
}

}  // namespace
