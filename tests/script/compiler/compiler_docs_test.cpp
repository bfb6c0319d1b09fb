// The script blocks of the guide compile and assemble as the game's own
// scripts do, so its examples cannot drift from the language; how blocks are
// marked is in tests/README.md.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/xLogFile.h"
#include "script/assembler/xScriptAssembler.h"
#include "script/compiler/xScriptCompiler.h"
#include "tests/script/compiler/compiler_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct Block {
  int line = 0;                    // of the opening fence, from 1
  std::vector<std::string> words;  // of the info string: "vkscript", "fragment", ...
  std::string text;
};

std::vector<Block> fencedBlocks(const std::string& markdown) {
  std::vector<Block> out;
  std::istringstream in(markdown);
  std::string line;
  Block* open = nullptr;
  for (int number = 1; std::getline(in, line); ++number) {
    std::size_t indent = line.find_first_not_of(' ');
    if (indent != std::string::npos && line.compare(indent, 3, "```") == 0) {
      if (open) {
        open = nullptr;
        continue;
      }
      out.push_back({number, {}, ""});
      open = &out.back();
      std::istringstream info(line.substr(indent + 3));
      for (std::string word; info >> word;) open->words.push_back(word);
    } else if (open && line.find_first_not_of(" \t") != std::string::npos &&
               line.substr(line.find_first_not_of(" \t")) == "...") {
      continue;  // code left out of the example
    } else if (open) {
      open->text += line + "\n";
    }
  }
  return out;
}

// Host function name (lower case) to its parameter count, from the reference's table rows
// "| `htAddSprite` | id: int, image: string | none | ... |".
std::map<std::string, int> hostParameterCounts(const std::string& reference) {
  std::map<std::string, int> out;
  static const std::regex row(R"(^\| `(\w+)` \| ([^|]*) \|)");
  std::istringstream in(reference);
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_search(line, match, row)) continue;
    std::string arguments = match[2];
    out[lower(match[1])] = arguments == "none" ? 0 : int(std::count(arguments.begin(), arguments.end(), ',')) + 1;
  }
  return out;
}

// The script a block stands for: declarations of the host functions it calls
// without declaring them, of the names its info string lists (a variable, a
// "name()" function; a "name.vkscript" is written, empty, to the working
// folder), and a fragment's statements inside a function.
std::string scriptOf(const Block& block, const std::map<std::string, int>& hosts) {
  std::string head;
  static const std::regex callee(R"(([A-Za-z_]\w*)\s*\()");
  std::set<std::string> seen;
  for (std::sregex_iterator it(block.text.begin(), block.text.end(), callee), end; it != end; ++it) {
    std::string name = (*it)[1];
    auto host = hosts.find(lower(name));
    if (host == hosts.end() || !seen.insert(host->first).second) continue;
    std::regex declared("host\\s+" + name + "\\s*\\(", std::regex::icase);
    if (std::regex_search(block.text, declared)) continue;
    head += "host " + name + "(";
    for (int i = 0; i < host->second; ++i) head += (i ? ", p" : "p") + std::to_string(i);
    head += ");\n";
  }
  bool fragment = false;
  for (std::size_t i = 1; i < block.words.size(); ++i) {
    const std::string& word = block.words[i];
    if (word == "fragment") fragment = true;
    else if (word == "fails") continue;
    else if (word.find('(') != std::string::npos) head += "func " + word + " { }\n";
    else if (word.size() > 9 && word.substr(word.size() - 9) == ".vkscript") std::ofstream(word) << "\n";
    else head += "var " + word + ";\n";
  }
  return fragment ? head + "func snippet() {\n" + block.text + "}\n" : head + block.text;
}

// "" when the script compiles and assembles, else what stopped it.
std::string problemOf(const std::string& script) {
  xScriptCompiler compiler;
  compiler.loadText(script, "snippet.vkscript");
  bool compiled = compiler.compile();
  if (!compiled || compiler.hasErrors()) {
    return compiler.diagnostics().empty() ? "compile failed" : compiler.diagnostics().back().message;
  }
  script::AsmResult result = script::assembleText(compiler.listingText("snippet.vkasm", "TIME"));
  return result.ok ? "" : "assembler: " + result.message;
}

// Checks every block of [markdown]; the number of script blocks compiled.
int checkBlocks(const std::string& markdown, const std::string& file, const std::map<std::string, int>& hosts) {
  int compiled = 0;
  for (const Block& block : fencedBlocks(markdown)) {
    SCOPED_TRACE(file + ":" + std::to_string(block.line));
    if (block.words.empty()) {
      ADD_FAILURE() << "a block without a language: mark it ```vkscript, or ```text for others";
      continue;
    }
    if (block.words[0] != "vkscript") continue;
    ScopedTempDir dir;
    xLogFile::resetForTests();
    std::string script = scriptOf(block, hosts);
    std::string problem = problemOf(script);
    bool fails = std::find(block.words.begin(), block.words.end(), "fails") != block.words.end();
    if (fails) EXPECT_FALSE(problem.empty()) << "marked fails, but compiles:\n" << script;
    else EXPECT_EQ(problem, "") << script;
    ++compiled;
  }
  xLogFile::resetForTests();
  return compiled;
}

class DocBlocks : public ::testing::Test {
 protected:
  const fs::path root_ = VELMORA_SOURCE_DIR;
  const std::map<std::string, int> hosts_ = hostParameterCounts(compiler_test::readSourceFile(root_ / "docs" / "host_functions.md"));
};

TEST_F(DocBlocks, CompileAsMarked) {
  ASSERT_GT(hosts_.size(), 100u);
  std::vector<fs::path> files = {root_ / "README.md"};
  for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "docs")) {
    if (entry.path().extension() == ".md") files.push_back(entry.path());
  }
  int compiled = 0;
  for (const fs::path& file : files) compiled += checkBlocks(compiler_test::readSourceFile(file), file.filename().string(), hosts_);
  EXPECT_GE(compiled, 5);
  std::printf("%d script blocks compiled\n", compiled);
}

// The marks are read: a wrong block fails, and a block marked "fails" that
// compiles is reported.
TEST_F(DocBlocks, MarksAreRead) {
  const std::string good =
      "```vkscript fragment n shoot()\n"
      "n = htGetPlayerLife();\n"
      "  ...\n"
      "shoot();\n"
      "```\n";
  EXPECT_EQ(checkBlocks(good, "good", hosts_), 1);
  for (const std::string& bad : {std::string("```vkscript fragment\nn = 1;\n```\n"),  // n undeclared
                                 std::string("```vkscript fragment n\nn = htGetPlayerLife(1);\n```\n"),
                                 std::string("```vkscript fragment n fails\nn = 1;\n```\n"),
                                 std::string("```\nn = 1;\n```\n")}) {
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      checkBlocks(bad, "bad", hosts_);
    }
    EXPECT_EQ(failures.size(), 1) << bad;
  }
}

}  // namespace
