// The assembled script built from the compiler's tables equals the one assembled from the listing text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/assembler/xScriptAssembler.h"
#include "script/compiler/xScriptCompiler.h"
#include "script/manager/compiled_assembly.h"
#include "tests/support/temp_dir.h"

namespace {

struct Source {
  std::string name;
  std::string text;
  bool takesTables = true;  // false: the listing must be read as text
  bool compiles = true;     // false for the files of the source tree (some are error cases)
};

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Shapes the tables and the text could disagree on: a parameter named like
// a global (the listing resolves the name to the global), hidden argument cells, escapes, floats that
// change through their "%f" text, and strings the listing cannot carry.
const std::vector<Source> kShapes = {
    {"hidden parameter", "var a;\nfunc f(a, b) { return a + b; }\nfunc _Main() { a = f(1, 2); }\n"},
    {"spilled arguments",
     "host htAdd(p, q); host htA();\nfunc g(n) { return n; }\n"
     "func _Main() { var r; r = htAdd(htA(), g(htAdd(g(1), htA()))); }\n"},
    {"escapes", "var s;\nfunc _Main() { s = \"a\\\"b\\n\\\\c\"; s = \"\"; s = s $ 5 $ 2.5; print(\"%i\\n\", s); }\n"},
    {"floats", "var f;\nfunc _Main() { f = 0.1; f = 0.0000001; f = 340000000000000000000000000000000000000.0; f = 1.0 / 3.0; f = -0.0; f = f * 1.5; }\n"},
    {"arrays and structs",
     "struct P { var x; var y; }\nstruct Q { var a; P b; }\nvar g[4]; var i; P p; Q w;\n"
     "func _Main() { var l[2]; Q q; i = 1; g[i] = 2; g[3] = g[i] + l[1]; p.y = q.b.x; q.b.y = w.a + i; }\n"},
    {"loops", "var n;\nfunc _Main() { var k; for (k = 0; k < 9; k += 1) { if (k == 3) continue; n += k; }"
              " while (n > 2) { n -= 1; if (n == 5) break; } }\n"},
    {"no main", "var t;\nfunc f() { t = 1; }\n"},
    {"semicolon in a string", "var s;\nfunc _Main() { s = \"a;b\"; }\n", false},
};

// A load-time program like the benchmark's: functions calling the one before.
std::string generated(int functions) {
  std::string out = "#define K 3;\nhost htAdd(a, b);\nstruct P { var x; var y; }\nvar g0; var g1;\n";
  for (int n = 0; n < functions; ++n) {
    out += "func f";
    out += std::to_string(n);
    out += "(a, b) { var l; var k; var arr[8]; P p;\n l = a * b + K - (a - b) / 2;\n"
           " for (k = 0; k < 4; k += 1) { arr[k] = k * l; }\n if (l > 10 && a < b) { l = l + arr[2]; } else { l = ";
    out += n == 0 ? std::string("htAdd(a, b)") : std::string("f").append(std::to_string(n - 1)).append("(a, 2)");
    out += "; }\n while (l < 100 || l == 200) { l += 7; }\n p.x = l; p.y = p.x * 2; g";
    out += n % 2 ? "1" : "0";
    out += " = \"v\" $ p.y;\n print(\"value %i of %i\", l, k);\n k = sqrt(l) + randomInt(1, 6);\n return l + k; }\n";
  }
  return out + "func _Main() { g0 = f" + std::to_string(functions - 1) + "(1, 2); }\n";
}

std::vector<Source> allSources() {
  std::vector<Source> sources = kShapes;
  const std::filesystem::path root = VELMORA_SOURCE_DIR;
  for (const char* folder : {"tests", "data", "docs"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() == ".vkscript") {
        sources.push_back({entry.path().string(), readWhole(entry.path()), true, false});
      }
    }
  }
  for (int functions : {1, 7, 120}) {
    sources.push_back({std::string("generated ").append(std::to_string(functions)), generated(functions)});
  }
  return sources;
}

// The listing file as written piece by piece, with its header's time made "TIME".
std::string writtenListing(xScriptCompiler& compiler, const ScopedTempDir& dir) {
  if (!compiler.emitAssembly("test.vkasm")) return "(not written)";
  std::string text = dir.read("test.vkasm");
  std::size_t time = text.find("; Time: ");
  if (time == std::string::npos) return text;
  return text.replace(time + 8, text.find('\n', time) - time - 8, "TIME");
}

// What the game loads: the tables' script when that path takes the listing,
// else the text's; both must be what assembling the text gives, byte for
// byte, and the listing file must be that text.
TEST(CompiledAssembly, EqualsTheAssembledListing) {
  ScopedTempDir dir;
  int compiled = 0;
  for (const Source& source : allSources()) {
    SCOPED_TRACE(source.name);
    xScriptCompiler compiler;
    compiler.setDiagnosticHandler([](const script::CompileDiagnostic&) {});
    compiler.loadText(source.text, "test.vkscript");
    if (!compiler.compile() || compiler.hasErrors()) {
      EXPECT_FALSE(source.compiles);
      continue;
    }
    ++compiled;
    std::string listing = compiler.listingText("test.vkasm", "TIME");
    EXPECT_EQ(writtenListing(compiler, dir), listing);
    script::AssembledScript viaText;
    script::AsmResult textResult = script::assembleText(listing, &viaText);
    script::AssembledScript direct;
    bool tookTables = script::assembleCompiled(compiler.state(), direct);
    EXPECT_EQ(tookTables, source.takesTables);
    if (!tookTables) continue;
    ASSERT_TRUE(textResult.ok) << textResult.message << " at kept line " << textResult.line;
    EXPECT_TRUE(direct == viaText);
    ASSERT_TRUE(script::writeAssembledFile(direct, "test.vkasmb"));
    std::vector<std::uint8_t> bytes = script::serializeAssembledScript(viaText);
    EXPECT_EQ(dir.read("test.vkasmb"), std::string(bytes.begin(), bytes.end()));
  }
  EXPECT_GT(compiled, 25);
}

}  // namespace
