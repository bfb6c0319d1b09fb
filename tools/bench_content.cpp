// Load and play time of content whose work could grow with the square of its size: long
// identifiers and many defines in a script, scenes with many pictures, deep picture paths,
// and scripts, scenes and define files at their size caps. Each case runs in a child
// process of its own (its peak memory is its own) and is stopped after a time limit.
//
//   bench_content                 every case at its default size
//   bench_content CASE [SIZE]     one case
//   bench_content --list          the cases
//
// Prints one line a case: name, size, seconds (or "> limit"), peak resident MiB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "avg/xAVG.h"
#include "avg/xAVGScriptReader.h"
#include "avg/xDefineTable.h"
#include "base/resource_path.h"
#include "engine/hge.h"
#include "engine/options.h"
#include "engine/platform.h"
#include "script/compiler/xScriptCompiler.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLimitSeconds = 120;
constexpr std::size_t kScriptCap = std::size_t(4) << 20;  // script::kSourceByteLimit
constexpr std::size_t kContentCap = engine::kContentByteLimit;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string numbered(const char* prefix, long i) { return prefix + std::to_string(i); }

void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A 1 x 1 white picture.
void writePicture(const std::string& path) {
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
      0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0x0F, 0x04, 0x00, 0x09, 0xFB, 0x03,
      0xFD, 0xFB, 0x5E, 0x6B, 0x2B, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  writeFile(path, std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
}

// ---- scripts ----

double compile(const std::string& source) {
  Clock::time_point start = Clock::now();
  xScriptCompiler compiler;
  compiler.loadText(source, "bench.vkscript");
  compiler.compile();
  return since(start);
}

double identifier(long size) {
  return compile("var " + std::string(std::size_t(size), 'a') + ";\nfunc _Main() { }\n");
}

// [size] defines, then uses of them up to the script cap.
double defines(long size) {
  std::string source = "var g;\n";
  for (long i = 0; i < size; ++i) source += "#define D" + std::to_string(i) + " " + std::to_string(i) + ";\n";
  source += "func _Main() {\n";
  for (long i = 0; source.size() + 64 < kScriptCap; ++i)
    source += "g = D" + std::to_string(i % size) + " + D" + std::to_string((i * 7) % size) + ";\n";
  return compile(source + "}\n");
}

// Each define followed by a line that uses it, up to the script cap.
double definesInterleaved(long size) {
  std::string source = "var g;\nfunc _Main() {\n";
  for (long i = 0; i < size && source.size() + 64 < kScriptCap; ++i)
    source += "#define D" + std::to_string(i) + " " + std::to_string(i) + ";\ng = D" + std::to_string(i) + ";\n";
  return compile(source + "}\n");
}

// D0 names D1, which names D2 ...; then uses of D0 up to the script cap.
double definesChain(long size) {
  std::string source = "var g;\n";
  for (long i = 0; i < size; ++i) source += "#define D" + std::to_string(i) + " D" + std::to_string(i + 1) + ";\n";
  source += "#define D" + std::to_string(size) + " 1;\nfunc _Main() {\n";
  while (source.size() + 64 < kScriptCap) source += "g = D0 + D0;\n";
  return compile(source + "}\n");
}

// Every use line grows to the line limit: a value of [size] words each naming
// a value of [size] words. Ends with the error for too much substitution.
double definesBlowUp(long size) {
  std::string s = "#define S \"T", t = "#define T \"U";
  for (long i = 1; i < size; ++i) {
    s += " T";
    t += " U";
  }
  std::string source = s + "\";\n" + t + "\";\n#define U 1;\n";
  for (long i = 0; source.size() + 64 < kScriptCap; ++i) source += "var s" + std::to_string(i) + " = S;\n";
  return compile(source);
}

// Lines near the line limit, each naming [size] defines and one that would
// take it past the limit, up to the script cap: defines taken one at a time.
double definesNearLimit(long size) {
  std::string source, line = " = 1";
  for (long i = 0; i < size; ++i) {
    source += "#define N" + std::to_string(i) + " M" + std::to_string(i) + ";\n";
    line += " $ N" + std::to_string(i);
  }
  source += "#define G \"" + std::string(1000, 'g') + "\";\n";
  for (int i = 0; i < 8; ++i) line += " $ G";
  for (long i = 0; source.size() + line.size() + 64 < kScriptCap; ++i)
    source += "var s" + std::to_string(i) + line + ";\n";
  return compile(source);
}

// Functions of ordinary statements up to the script cap.
double scriptCap(long) {
  std::string source = "var g;\nhost htAdd(a, b);\n";
  for (long n = 0; source.size() + 512 < kScriptCap; ++n) {
    source += "func f" + std::to_string(n) + "(a, b) {\n\tvar l; var k; var arr[8];\n";
    source += "\tl = a * b + 3 - (a - b) / 2;\n\tfor (k = 0; k < 4; k += 1) { arr[k] = k * l; }\n";
    source += "\tif (l > 10 && a < b) { l = l + arr[2]; } else { l = htAdd(a, 2); }\n";
    source += "\twhile (l < 100 || l == 200) { l += 7; }\n\tg = \"v\" $ l;\n\treturn l + k;\n}\n";
  }
  return compile(source + "func _Main() { }\n");
}

// ---- scenes ----

// A headless engine and the scene player in the current folder.
xAVG* startPlayer() {
  engine::options().backend = engine::Backend::Headless;
  HGE* hge = hgeCreate(HGE_VERSION);
  if (!hge->System_Initiate()) {
    std::fprintf(stderr, "bench_content: the engine did not start\n");
    std::exit(3);
  }
  base::confineGamePathsToRunFolder();
  writePicture("data/graphic/pic.png");
  return xAVG::getInstance();
}

// Reads, builds and plays [scene] (all its orders go on at once, so it plays
// within the call that starts it).
double playScene(const std::string& scene) {
  xAVG* player = startPlayer();
  xDefineTable::getInstance()->load("defines.txt");
  Clock::time_point start = Clock::now();
  writeFile("scene.txt", scene);
  if (!xAVGScriptReader::getInstance()->readFile("scene.txt")) std::fprintf(stderr, "scene not read\n");
  player->buildOrders();
  player->start();
  return since(start);
}

// [size] pictures in under names of their own, moved, then out.
double sceneInOut(long size) {
  std::string defines;
  for (long i = 0; i < size; ++i) defines += "define " + numbered("p", i) + " pic.png\n";
  writeFile("defines.txt", defines);
  std::string scene;
  for (long i = 0; i < size; ++i) scene += "imgi " + numbered("p", i) + " 0 0 5 ;\n";
  for (long i = 0; i < size; ++i) scene += "imgm " + numbered("p", i) + " 10 10 5 ;\n";
  for (long i = 0; i < size; ++i) scene += "imgo " + numbered("p", i) + " 5 ;\n";
  return playScene(scene);
}

double sceneIn(long size) {
  std::string scene;
  for (long i = 0; i < size; ++i) scene += "imgi pic.png 0 0 5 ;\n";
  return playScene(scene);
}

// One frame, update and drawing, of a scene holding [size] pictures (its
// start, which brings them in, is not timed).
double sceneFrame(long size) {
  xAVG* player = startPlayer();
  std::string scene;
  for (long i = 0; i < size; ++i) scene += "imgi pic.png " + std::to_string(i % 800) + " 0 5 ;\n";
  xAVGScriptReader::getInstance()->readText(scene + "paus ;\n", "scene.txt");
  player->buildOrders();
  player->start();
  Clock::time_point start = Clock::now();
  player->update();
  player->hge->Gfx_BeginScene();
  player->render();
  player->hge->Gfx_EndScene();
  return since(start);
}

// A picture named through defines.txt with [size] folder components.
double deepPath(long size) {
  std::string path;
  for (long i = 0; i < size; ++i) path += "a/";
  writeFile("defines.txt", "define deep " + path + "pic.png\n");
  return playScene("imgi deep 0 0 5 ;\nimgo deep 5 ;\n");
}

// A scene file at the size cap: reading and building its orders.
double sceneCap(long) {
  startPlayer();
  std::string scene;
  scene.reserve(kContentCap);
  const std::string line = "imgi pic.png 0 0 5 ;\n";
  while (scene.size() + line.size() <= kContentCap) scene += line;
  writeFile("scene.txt", scene);
  scene.clear();
  Clock::time_point start = Clock::now();
  if (!xAVGScriptReader::getInstance()->readFile("scene.txt")) std::fprintf(stderr, "scene not read\n");
  xAVG::getInstance()->buildOrders();
  return since(start);
}

// defines.txt at the size cap.
double definesFileCap(long) {
  std::string text;
  text.reserve(kContentCap);
  for (long i = 0; text.size() + 64 <= kContentCap; ++i) text += "define " + numbered("name", i) + " chara/pic.png\n";
  writeFile("defines.txt", text);
  text.clear();
  Clock::time_point start = Clock::now();
  xDefineTable::getInstance()->load("defines.txt");
  return since(start);
}

struct Case {
  const char* name;
  long size;
  double (*run)(long);
  const char* what;
};

constexpr Case kCases[] = {
    {"identifier", 400000, identifier, "compile: one identifier of SIZE letters"},
    {"identifier-cap", long(kScriptCap) - 64, identifier, "compile: an identifier filling the script cap"},
    {"defines", 80000, defines, "compile: SIZE #defines, then uses up to the script cap"},
    {"defines-interleaved", 200000, definesInterleaved, "compile: #define and a use, SIZE times"},
    {"defines-chain", 80000, definesChain, "compile: a chain of SIZE #defines, uses up to the cap"},
    {"defines-blow-up", 500, definesBlowUp, "compile: uses of a define that grows past the line limit"},
    {"defines-near-limit", 8000, definesNearLimit, "compile: lines at the line limit naming SIZE defines each"},
    {"script-cap", 0, scriptCap, "compile: ordinary functions up to the script cap"},
    {"scene-inout", 60000, sceneInOut, "scene: SIZE pictures in, moved and out, one frame"},
    {"scene-in", 1000000, sceneIn, "scene: SIZE pictures in, one frame"},
    {"scene-frame", 65536, sceneFrame, "scene: one frame (update and drawing) with SIZE pictures"},
    {"deep-path", 1 << 19, deepPath, "scene: a picture path of SIZE folders from defines.txt"},
    {"scene-cap", 0, sceneCap, "scene: reading and building a file at the content cap"},
    {"defines-file-cap", 0, definesFileCap, "defines.txt at the content cap"},
};

// Runs [c] in a child in a fresh folder; prints its line.
void runCase(const Case& c, long size) {
  std::fflush(stdout);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return;
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    char folder[] = "/tmp/bench_content.XXXXXX";
    if (!::mkdtemp(folder) || ::chdir(folder) != 0) std::_Exit(3);
    // The engine reports every missing picture of the player's own set-up.
    if (!std::freopen("/dev/null", "w", stderr)) std::_Exit(3);
    double seconds = c.run(size);
    [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &seconds, sizeof seconds);
    std::filesystem::remove_all(folder);
    std::_Exit(0);
  }
  ::close(pipeFds[1]);
  Clock::time_point start = Clock::now();
  int status = 0;
  struct rusage usage {};
  bool timedOut = false;
  while (::wait4(child, &status, WNOHANG, &usage) == 0) {
    if (since(start) > kLimitSeconds) {
      ::kill(child, SIGKILL);
      ::wait4(child, &status, 0, &usage);
      timedOut = true;
      break;
    }
    ::usleep(20000);
  }
  double seconds = -1;
  if (!timedOut && ::read(pipeFds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
  ::close(pipeFds[0]);
  char time[32];
  if (timedOut) std::snprintf(time, sizeof time, "> %d s", kLimitSeconds);
  else if (seconds < 0) std::snprintf(time, sizeof time, "failed");
  else std::snprintf(time, sizeof time, "%.3f s", seconds);
  std::printf("%-20s %10ld  %12s  %8.0f MiB\n", c.name, size, time, double(usage.ru_maxrss) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
    for (const Case& c : kCases) std::printf("%-20s %10ld  %s\n", c.name, c.size, c.what);
    return 0;
  }
  for (const Case& c : kCases) {
    if (argc > 1 && std::strcmp(argv[1], c.name) != 0) continue;
    runCase(c, argc > 2 ? std::atol(argv[2]) : c.size);
    if (argc > 1) return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "bench_content: no case %s (--list)\n", argv[1]);
    return 2;
  }
  return 0;
}
