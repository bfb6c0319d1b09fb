// The font memory tool refuses what it cannot measure instead of printing a figure.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// A wrong pattern once measured an idle game, and a wrong count threw; the
// timeout stands in for a tool that would measure on.
TEST(FontSizes, AnUnknownPatternOrCountIsRefused) {
  ScopedTempDir dir;
  for (const char* args : {"idle 1", "Floating 1", "floating ten", "floating 12x", "floating 0", "floating -3",
                           "floating 99999999999"}) {
    std::string command = std::string("timeout 60 ") + FONT_SIZES + " " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << args;
    EXPECT_EQ(dir.read("out.txt"), "") << args;
    EXPECT_NE(dir.read("err.txt").find("font_sizes: "), std::string::npos) << args << ": " << dir.read("err.txt");
  }
}

}  // namespace
