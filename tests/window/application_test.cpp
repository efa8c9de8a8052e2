// The application without a display, in this process: the program's own
// thread, its status, the one line on stderr and the echoed text; and the
// console keys on a pseudo-terminal standing in for the user's, mostly in a
// child process whose controlling terminal it is.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard.hpp"
#include "platform/open_screen.hpp"
#include "platform/os/application.hpp"
#include "platform/os/terminal_keys.hpp"
#include "platform/pause.hpp"
#include "platform/text.hpp"

namespace platform {
namespace {

// Puts fd in place of a standard descriptor for the object's lifetime.
class StandardDescriptorFrom {
 public:
  StandardDescriptorFrom(int standard, int fd) : standard_(standard), saved_(dup(standard)) {
    if (standard == STDOUT_FILENO) std::fflush(stdout);
    dup2(fd, standard);
  }
  ~StandardDescriptorFrom() {
    if (standard_ == STDOUT_FILENO) std::fflush(stdout);
    dup2(saved_, standard_);
    close(saved_);
  }
  StandardDescriptorFrom(const StandardDescriptorFrom&) = delete;
  StandardDescriptorFrom& operator=(const StandardDescriptorFrom&) = delete;

 private:
  int standard_;
  int saved_;
};

class StandardInputFrom : public StandardDescriptorFrom {
 public:
  explicit StandardInputFrom(int fd) : StandardDescriptorFrom(STDIN_FILENO, fd) {}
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

// A pseudo-terminal, the process's controlling terminal only where a test
// makes it so.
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

// Waits for the reader thread to see the byte, with a generous bound, and
// takes it as a wait does: stops looking, then clears the marker.
bool KeyArrives() {
  for (int i = 0; i < 10000; ++i) {
    if (KeyPressed()) {
      LookForKeys(false);
      return TestAndClearKey();
    }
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

// Standard input and output both on the terminal, as in a shell.
class OnTerminal {
 public:
  explicit OnTerminal(const PseudoTerminal& terminal)
      : input_(terminal.Slave()), output_(STDOUT_FILENO, terminal.Slave()) {}

 private:
  StandardInputFrom input_;
  StandardDescriptorFrom output_;
};

// Runs job in a child process that leads a session of its own with the
// terminal as its controlling terminal and standard input and output on it,
// as a shell's job in the foreground is, and returns the child's wait status.
// What the job finds wrong it says on stderr, and then returns non-zero.
int AsJobOn(const PseudoTerminal& terminal, const std::function<int()>& job) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    if (setsid() < 0 || ioctl(terminal.Slave(), TIOCSCTTY, 0) != 0) std::_Exit(100);
    dup2(terminal.Slave(), STDIN_FILENO);
    dup2(terminal.Slave(), STDOUT_FILENO);
    std::_Exit(job());
  }
  int status = -1;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return status;
}

bool Holds(bool condition, const char* what) {
  if (!condition) std::fprintf(stderr, "%s\n", what);
  return condition;
}

// What is still to be read on the terminal, read the way a shell reads it.
std::string LeftOnTerminal(const PseudoTerminal& terminal) {
  const int flags = fcntl(terminal.Slave(), F_GETFL);
  fcntl(terminal.Slave(), F_SETFL, flags | O_NONBLOCK);
  std::string left;
  char bytes[64];
  ssize_t count = 0;
  while ((count = read(terminal.Slave(), bytes, sizeof bytes)) > 0) left.append(bytes, bytes + count);
  fcntl(terminal.Slave(), F_SETFL, flags);
  return left;
}

TEST(TerminalKeys, AKeyIsReadOnlyForAWaitAndTheRestIsLeftOnTheTerminal) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  const tcflag_t before = terminal.LocalModes();
  ASSERT_NE(before & ICANON, 0u);
  const int status = AsJobOn(terminal, [&] {
    const auto keys = TerminalKeys::Start();
    if (!Holds(keys != nullptr, "no keys from the controlling terminal")) return 1;
    const tcflag_t during = terminal.LocalModes();
    if (!Holds((during & (ICANON | ECHO)) == 0, "bytes should arrive at once and unseen") ||
        !Holds((during & ISIG) != 0, "Ctrl-C should still interrupt")) {
      return 1;
    }
    if (write(terminal.Master(), "xecho hi\n", 9) != 9) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!Holds(!KeyPressed(), "a key was taken while no wait looked for one")) return 1;
    LookForKeys(true);
    return Holds(KeyArrives(), "the key typed did not arrive") ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(terminal.LocalModes(), before);
  EXPECT_EQ(LeftOnTerminal(terminal), "echo hi\n") << "only the key that ended the wait is taken";
}

TEST(TerminalKeys, OutputElsewhereLeavesTheTerminalAlone) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  const tcflag_t before = terminal.LocalModes();
  const int status = AsJobOn(terminal, [] {
    const int null_output = open("/dev/null", O_WRONLY);
    dup2(null_output, STDOUT_FILENO);
    return Holds(TerminalKeys::Start() == nullptr, "keys taken for output that goes elsewhere")
               ? 0
               : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(terminal.LocalModes(), before);
}

TEST(TerminalKeys, ATerminalThatIsNotTheProcesssOwnIsLeftAlone) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  const tcflag_t before = terminal.LocalModes();
  {
    const OnTerminal not_controlling(terminal);
    EXPECT_EQ(TerminalKeys::Start(), nullptr);
  }
  EXPECT_EQ(terminal.LocalModes(), before);
}

TEST(TerminalKeys, AModeThatAnotherProgramSetIsLeftInPlace) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  // As a pager sets it while it shares the terminal.
  termios pager{};
  tcgetattr(terminal.Slave(), &pager);
  pager.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  pager.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK);
  const int status = AsJobOn(terminal, [&] {
    const auto keys = TerminalKeys::Start();
    if (!Holds(keys != nullptr, "no keys from the controlling terminal")) return 1;
    tcsetattr(terminal.Slave(), TCSANOW, &pager);
    return 0;
  });
  EXPECT_EQ(status, 0);
  termios after{};
  tcgetattr(terminal.Slave(), &after);
  EXPECT_EQ(after.c_iflag, pager.c_iflag);
  EXPECT_EQ(after.c_lflag, pager.c_lflag);
}

TEST(TerminalKeys, TerminationSignalPutsTheTerminalBackFirst) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  const tcflag_t before = terminal.LocalModes();
  const int status = AsJobOn(terminal, [&] {
    const auto keys = TerminalKeys::Start();
    if (!Holds(keys != nullptr && (terminal.LocalModes() & ECHO) == 0, "no key mode")) return 1;
    std::raise(SIGTERM);
    return 2;  // not reached: SIGTERM still ends the process
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
  EXPECT_EQ(terminal.LocalModes(), before) << "the mode was left changed";
}

}  // namespace
}  // namespace platform
