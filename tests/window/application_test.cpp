// The application without a display, in this process: the program's own
// thread, its status, the one line on stderr and the echoed text; and the
// console keys on a pseudo-terminal standing in for the user's.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/application.hpp"
#include "platform/keyboard.hpp"
#include "platform/pause.hpp"
#include "platform/terminal_keys.hpp"
#include "platform/text.hpp"

namespace platform {
namespace {

// Puts fd in place of standard input for the object's lifetime.
class StandardInputFrom {
 public:
  explicit StandardInputFrom(int fd) : saved_(dup(STDIN_FILENO)) { dup2(fd, STDIN_FILENO); }
  ~StandardInputFrom() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;

 private:
  int saved_;
};

// SDL's dummy driver comes up anywhere and shows nothing, like the drivers
// SDL falls back to when there is no display.
class NoDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }

  int RunCaptured(const Program& program) {
    char name[] = "/some/folder/probe.bin";
    char first[] = "-g";
    char second[] = "second";
    char* argv[] = {name, first, second, nullptr};
    const int null_input = open("/dev/null", O_RDONLY);
    const StandardInputFrom input(null_input);
    close(null_input);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int status = -1;
    try {
      status = RunApplication(3, argv, program);
    } catch (...) {
      out_ = ::testing::internal::GetCapturedStdout();
      err_ = ::testing::internal::GetCapturedStderr();
      throw;
    }
    out_ = ::testing::internal::GetCapturedStdout();
    err_ = ::testing::internal::GetCapturedStderr();
    return status;
  }

  std::string out_;
  std::string err_;
};

TEST_F(NoDisplayTest, ProgramRunsOnItsOwnThreadAndItsStatusIsReturned) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id program_thread = caller;
  std::vector<std::string> args_seen;
  bool shown = true;
  const int status = RunCaptured([&](const std::vector<std::string>& args) {
    program_thread = std::this_thread::get_id();
    args_seen = args;
    shown = OpenScreen();
    LocateText(3, 10);
    PrintText("Elaps: ");
    PrintLine("1.0 s");
    PrintText("stays on the line");
    Pause(WAIT_FOR_KEY);  // no keyboard: ends at once
    return 42;
  });
  EXPECT_EQ(status, 42);
  EXPECT_NE(program_thread, caller);
  EXPECT_THAT(args_seen, ::testing::ElementsAre("-g", "second"));
  EXPECT_FALSE(shown);
  EXPECT_EQ(out_, "Elaps: 1.0 s\n") << "only ended lines are echoed";
  EXPECT_EQ(err_,
            "probe: no display available (only the dummy video driver); "
            "showing text on standard output\n");
}

TEST_F(NoDisplayTest, OpeningTwiceSaysSoOnce) {
  RunCaptured([](const std::vector<std::string>&) {
    OpenScreen();
    OpenScreen();
    return 0;
  });
  EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
}

TEST_F(NoDisplayTest, ProgramThatNeverOpensTheScreenIsNotTalkedAbout) {
  const int status = RunCaptured([](const std::vector<std::string>&) {
    PrintLine("not echoed");
    return 3;
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_, "");
}

TEST_F(NoDisplayTest, ExceptionLeavingTheProgramIsThrownAgainToTheCaller) {
  EXPECT_THROW(RunCaptured([](const std::vector<std::string>&) -> int {
                 OpenScreen();
                 throw std::runtime_error("out of memory");
               }),
               std::runtime_error);
}

TEST(ProgramName, DropsFolderAndExtension) {
  EXPECT_EQ(ProgramName("sortbench"), "sortbench");
  EXPECT_EQ(ProgramName("build/release/driver/sortbench"), "sortbench");
  EXPECT_EQ(ProgramName("/usr/bin/sortbench.exe"), "sortbench");
  EXPECT_EQ(ProgramName("./my.bench.bin"), "my.bench");
  EXPECT_EQ(ProgramName("dir.d/prog"), "prog");
  EXPECT_EQ(ProgramName(".hidden"), ".hidden");
  EXPECT_EQ(ProgramName(""), "sortbench");
}

// A pseudo-terminal whose far side is standard input while the object lives.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ready() const { return slave_ >= 0; }
  int Master() const { return master_; }
  int Slave() const { return slave_; }
  tcflag_t LocalModes() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    return mode.c_lflag;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Waits for the reader thread to see the byte; a generous bound, no timing.
bool KeyArrives() {
  for (int i = 0; i < 10000; ++i) {
    if (TestAndClearKey()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(TerminalKeys, NothingToReadWhenInputIsNoTerminal) {
  const int null_input = open("/dev/null", O_RDONLY);
  const StandardInputFrom input(null_input);
  close(null_input);
  EXPECT_EQ(TerminalKeys::Start(), nullptr);
}

TEST(TerminalKeys, EveryByteTypedIsAKeyAndTheTerminalIsPutBack) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  const StandardInputFrom input(terminal.Slave());
  const tcflag_t before = terminal.LocalModes();
  ASSERT_NE(before & ICANON, 0u);
  TestAndClearKey();
  {
    const auto keys = TerminalKeys::Start();
    ASSERT_NE(keys, nullptr);
    const tcflag_t during = terminal.LocalModes();
    EXPECT_EQ(during & (ICANON | ECHO), 0u) << "bytes arrive at once and unseen";
    EXPECT_NE(during & ISIG, 0u) << "Ctrl-C still interrupts";
    EXPECT_FALSE(TestAndClearKey());
    ASSERT_EQ(write(terminal.Master(), "q", 1), 1);
    EXPECT_TRUE(KeyArrives());
  }
  EXPECT_EQ(terminal.LocalModes(), before);
}

TEST(TerminalKeysDeathTest, TerminationSignalPutsTheTerminalBackFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  const StandardInputFrom input(terminal.Slave());
  const tcflag_t before = terminal.LocalModes();
  EXPECT_EXIT(
      {
        const auto keys = TerminalKeys::Start();
        if (keys == nullptr || (terminal.LocalModes() & ECHO) != 0) std::_Exit(1);
        std::raise(SIGTERM);
        std::_Exit(2);  // not reached: SIGTERM still ends the process
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(terminal.LocalModes(), before) << "the mode was left changed";
}

}  // namespace
}  // namespace platform
