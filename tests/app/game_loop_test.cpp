// Whole runs of the executable, headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/game_loop.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the executable through the shell with all output discarded and returns the raw std::system
// status, so 0 means the game exited with 0 and any failure, exit code or signal, is non-zero.
int runVelmora(const std::string& args) {
  std::string command = std::string(VELMORA_EXE) + " " + args + " >/dev/null 2>&1";
  return std::system(command.c_str());
}

// The exit status, with stdout and stderr together in [output]; [environment]
// prefixes the command ("env ...").
int runVelmora(const std::string& args, std::string& output, const std::string& environment = "") {
  // The environment text goes in front of the executable in the same shell command, so "env -u X
  // NAME=value " changes only this run; 2>&1 sends stderr into the pipe together with stdout.
  std::string command = environment + std::string(VELMORA_EXE) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  // Reads until fread gives 0 bytes, at end of output or on an error, appending exactly the n
  // bytes read each time.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  int status = pclose(pipe);
  // A process ended by a signal gives -1, the same as a failed popen, so callers can tell only
  // real exit codes apart.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Trailing newlines are skipped. For "a\nb\n\n": end is 2 (the 'b'), start is 1, and substr(2, 1)
// gives "b". With no newline before end, start is npos and end - start wraps to end + 1, so the
// text is taken from index 0. Text that is empty or only newlines gives "".
std::string lastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// The log opens with a line of 47 '=' and closes with the slow-rate line for all 120 frames, none
// of them slow.
TEST(Run, HeadlessRunLogsTheSlowRate) {
  ScopedTempDir dir;
  dir.write("initialize.vkscript", "func init() { }\n");  // the game does not start without it
  ASSERT_EQ(runVelmora("--headless --frames 120"), 0);
  std::string log = dir.read("log.txt");
  // rfind at position 0 only matches at the start, so this checks that the log begins with the
  // line.
  EXPECT_EQ(log.rfind(std::string(47, '=') + "\n", 0), 0u) << log;
  EXPECT_NE(log.find("Project Tazrel Log"), std::string::npos);
  EXPECT_EQ(lastLine(log), "SlowRate: 1.000000(Total Run Frame: 120, Slow Frame: 0)") << log;
}

TEST(Run, TheShutdownTailWritesTheVolumes) {
  ScopedTempDir dir;
  dir.write("initialize.vkscript", "func init() { }\n");
  // Only the music volume is in the file; the shutdown still writes all four, the other three at
  // the values checked below.
  dir.write("config.ini", "[System]\nBGMVolume=55\n");
  ASSERT_EQ(runVelmora("--headless --frames 3"), 0);
  std::string config = dir.read("config.ini");
  for (const char* line : {"BGMVolume=55", "SEVolume=20", "VoiceVolume=40", "BGSoundVolume=40"}) {
    EXPECT_NE(config.find(line), std::string::npos) << line << " in\n" << config;
  }
}

// Keyboard only: down twice to "结束游戏", then confirm ends the loop normally;
// cancel twice ends the process at once, without the shutdown tail.
TEST(Run, TheTitlesEndGameItemEndsTheGame) {
  ScopedTempDir dir;
  dir.write("initialize.vkscript", "func init() { }\n");
  // Each line is a frame, down or up, and a key code; the run ends at frame 51, the release of the
  // last key, long before the 600-frame limit.
  dir.write("confirm.txt", "10 down 40\n11 up 40\n30 down 40\n31 up 40\n50 down 13\n51 up 13\n");
  ASSERT_EQ(runVelmora("--headless --frames 600 --input confirm.txt"), 0);
  EXPECT_EQ(lastLine(dir.read("log.txt")), "SlowRate: 1.000000(Total Run Frame: 51, Slow Frame: 0)");

  // Emptied so that the second run's log and config hold only what that run writes.
  dir.write("log.txt", "");
  dir.write("config.ini", "");
  dir.write("cancel.txt", "10 down 27\n11 up 27\n30 down 88\n31 up 88\n");
  ASSERT_EQ(runVelmora("--headless --frames 600 --input cancel.txt"), 0);
  // No slow-rate line: the cancel path skips the shutdown tail that writes it, yet the volumes
  // still reach config.ini.
  EXPECT_EQ(dir.read("log.txt").find("SlowRate"), std::string::npos);
  EXPECT_NE(dir.read("config.ini").find("BGSoundVolume=40"), std::string::npos) << "volumes saved on the way out";
}

// The start-up script is named by config.ini, which scripts may rewrite: a
// name outside the run folder is refused by name and its code never runs.
TEST(Run, AStartUpScriptOutsideTheRunFolderIsRefused) {
  ScopedTempDir dir;
  dir.write("evil.vkscript", "func init() { htLog(\"evil ran\"); }\n");
  dir.write("run/initialize.vkscript", "func init() { }\n");
  // The run folder is "run"; evil.vkscript lies one level above it, reached once by an absolute
  // path and once by a backslash relative path.
  std::filesystem::current_path("run");
  for (const std::string& name :
       {(dir.path() / "evil.vkscript").string(), std::string("scripts\\..\\..\\evil.vkscript")}) {
    dir.write("run/config.ini", "[System]\nInitScript=" + name + "\n");
    // A refused start-up script makes the run fail, and the log names the refused path as
    // config.ini wrote it.
    EXPECT_NE(runVelmora("--headless --frames 3"), 0) << name;
    std::string log = dir.read("run/log.txt");
    EXPECT_NE(log.find("Refused a path outside the game folder: " + name + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("evil ran"), std::string::npos) << log;
  }
}

TEST(Run, BadOptionFails) {
  ScopedTempDir dir;
  // A --frames value that is not a number fails the run before any start-up script is needed.
  EXPECT_NE(runVelmora("--frames notanumber"), 0);
}

// --help lists the options and starts nothing; a mistyped option is refused
// by name, while arguments that are no options stay the game's to ignore.
TEST(Run, HelpListsTheOptionsAndAnUnknownOneIsRefused) {
  ScopedTempDir dir;
  dir.write("initialize.vkscript", "func init() { }\n");
  std::string help;
  EXPECT_EQ(runVelmora("--help", help), 0);
  for (const char* option : {"--headless", "--frames N", "--unpaced", "--input FILE", "--seed N",
                             "--screenshot FRAME:FILE.png", "VELMORA_BACKEND"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option << " in\n" << help;
  }
  // No log.txt means --help returned before the game started.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "log.txt")) << "the game did not start";

  std::string refused;
  // An unknown option exits with 2, and the message names both the option and --help.
  EXPECT_EQ(runVelmora("--headless --frames 3 --framse 9", refused), 2);
  EXPECT_NE(refused.find("--framse"), std::string::npos) << refused;
  EXPECT_NE(refused.find("--help"), std::string::npos) << refused;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "log.txt"));

  std::string ignored;
  // "stage1" and "-x" sit beside real options and the run still ends with 0.
  EXPECT_EQ(runVelmora("stage1 -x --headless --frames 3", ignored), 0) << ignored;
}

// Without a display: one line on stderr (the error box's stand-in), and the
// reason in log.txt before the shutdown's line.
TEST(Run, AStartUpFailureIsSaidOnceAndLogged) {
  ScopedTempDir dir;
  dir.write("initialize.vkscript", "func init() { }\n");
  std::string output;
  // Removing every display variable and forcing the window backend makes start-up fail, with exit
  // status 1.
  EXPECT_EQ(runVelmora("", output, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER VELMORA_BACKEND=window "),
            1);
  const std::string reason = "System_Initiate: no display to show the window on";
  const std::size_t first = output.find(reason);
  ASSERT_NE(first, std::string::npos) << output;
  // The reason appears once in stdout and stderr together, and no message box call is reported.
  EXPECT_EQ(output.find(reason, first + 1), std::string::npos) << output;
  EXPECT_EQ(output.find("SDL_ShowSimpleMessageBox"), std::string::npos) << output;
  std::string log = dir.read("log.txt");
  EXPECT_NE(log.find("\n" + reason), std::string::npos) << log;
  // The reason comes before the slow-rate line, so the shutdown tail still runs after a failed
  // start-up.
  EXPECT_LT(log.find(reason), log.find("SlowRate")) << log;
}

// A stage whose "Update" never returns: SIGTERM still ends the game through
// its shutdown tail, and the endless call ends without an error box.
TEST(Run, SigtermEndsAGameWhoseScriptNeverReturns) {
  ScopedTempDir dir;
  dir.write("initialize.vkscript",
            "host htRunSTGScript(file);\nfunc init() { htRunSTGScript(\"stage.vkscript\"); }\n");
  dir.write("stage.vkscript",
            "host htLog(text);\nfunc init() { }\nfunc Update() { htLog(\"spinning\"); while (1 == 1) { } }\n");
  // stdout goes to /dev/null and stderr is duplicated onto it; posix_spawn is used instead of
  // std::system so the test has the pid to signal and wait on.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&quiet, 1, 2);
  // 100000 frames keep the run from ending by itself before the signal arrives.
  const char* argv[] = {VELMORA_EXE, "--headless", "--frames", "100000", nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, VELMORA_EXE, &quiet, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&quiet);
  ASSERT_EQ(spawned, 0);
  // Hang guards only.
  auto within = [](int seconds, const std::function<bool()>& done) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
      if (done()) return true;
    }
    return false;
  };
  // Waits up to 60 s for Update to start spinning; SIGTERM is sent whatever the result, so the
  // child never outlives the test.
  bool spinning = within(60, [&] { return dir.read("log.txt").find("spinning") != std::string::npos; });
  ::kill(pid, SIGTERM);
  int status = 0;
  // waitpid with WNOHANG returns the pid only once the child has ended.
  bool ended = within(30, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  // The SIGKILL fallback reaps the child so no process is left running, and the asserts come only
  // after this cleanup.
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(spinning) << dir.read("log.txt");
  ASSERT_TRUE(ended) << "SIGTERM did not end the game";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string log = dir.read("log.txt");
  EXPECT_NE(log.find("UPDATE ended: the game is stopping"), std::string::npos) << log;
  // The last log line begins with the slow-rate line the shutdown tail writes.
  EXPECT_EQ(lastLine(log).rfind("SlowRate:", 0), 0u) << log;
}

TEST(SlowRate, IsTheShareOfFramesThatWereNotSlow) {
  // With no frames the rate is 0 rather than a division by zero.
  EXPECT_FLOAT_EQ(slowRate(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(slowRate(120, 0), 1.0f);
  // 4 frames with 1 slow gives (4 - 1) / 4 = 0.75.
  EXPECT_FLOAT_EQ(slowRate(4, 1), 0.75f);
  // At the largest unsigned counts, all frames slow still gives exactly 0.
  EXPECT_FLOAT_EQ(slowRate(4294967295u, 4294967295u), 0.0f);
}

}  // namespace
