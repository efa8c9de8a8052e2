"""Runs sortbench on a pseudo-terminal, the way a user starts it from a shell
when there is no display, and ends or disturbs the run one way:

  pty_run.py SORTBENCH TERM        SIGTERM once the second entry has started
  pty_run.py SORTBENCH INT         Ctrl-C typed on the terminal then
  pty_run.py SORTBENCH KEY         a "-g" run with a key typed at its start; it
                                   shows its closing word and then ends by itself
  pty_run.py SORTBENCH SIGNAL:NAME a "-g" run ended by that signal
  pty_run.py SORTBENCH PIPE        standard output a pipe whose reader goes
                                   away after the first line, as with `| head -1`
  pty_run.py SORTBENCH CLOSED_OUTPUT standard output closed: no keyboard, and
                                   the run fails for its lost output
  pty_run.py SORTBENCH IGNORED     SIGHUP and SIGINT ignored from the start, as
                                   under nohup: both sent, the run goes on, and
                                   a key at its closing word ends it
  pty_run.py SORTBENCH STOP        Ctrl-Z, `bg`, `fg` as bash does it (no
                                   SIGCONT for a running job), Ctrl-Z and `fg`
                                   again, then a key at the closing word
  pty_run.py SORTBENCH SIGSTOP     stopped by SIGSTOP, its terminal set back by
                                   the shell, then continued in the foreground
  pty_run.py SORTBENCH STOP_FLOOD  floods of a hundred SIGTSTP and SIGCONT
                                   pairs: after each it is running
  pty_run.py SORTBENCH BACKGROUND  started as a background job: it never
                                   touches the terminal's mode and ends by itself
  pty_run.py SORTBENCH SETSID      started in a session of its own on the
                                   shell's terminal: the same
  pty_run.py SORTBENCH PAGER       standard output a pipe to a pager that sets
                                   its own mode: the terminal and the keys
                                   typed are left to the pager
  pty_run.py SORTBENCH MODE_CHANGED another program changes the terminal's mode
                                   during the run: SIGTERM leaves it that way
  pty_run.py SORTBENCH TYPE_AHEAD  "xecho hi" and Enter typed in one burst at
                                   the closing word: x ends the run, the rest
                                   stays on the terminal for the shell
  pty_run.py SORTBENCH HANGUP      SIGHUP ignored and the terminal closed
                                   during the run: the run ends by itself,
                                   with status 1 for its lost output
  pty_run.py SORTBENCH HANGUP_AT_END the same at the closing word: status 0
  pty_run.py SORTBENCH CONTROLS    a --controls run paused with Space, then
                                   ended by q with status 0
  pty_run.py SORTBENCH CONTROLS_ESCAPE the same, ended by Escape

This script plays the shell: it leads a session of its own on the terminal and
runs the program as a job in a process group of its own, in the foreground or
not. It checks how the process ended (killed by the signal, or its status) and
that the terminal's settings, as `stty -g` shows them, are afterwards exactly
what they were before the run. Exits 1 on any failure. Each wait has a
deadline of its own (PTY_RUN_DEADLINE seconds, 120 by default), far beyond
what a run takes, and fails with the case's name and what it waited for.
"""

import fcntl
import os
import resource
import select
import signal
import subprocess
import sys
import termios
import time
import traceback

DEADLINE = float(os.environ.get("PTY_RUN_DEADLINE", "120"))


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def stty_g(fd):
    return subprocess.run(["stty", "-g"], stdin=fd, capture_output=True, text=True,
                          check=True, timeout=30).stdout.strip()


def key_mode(fd):
    lflag = termios.tcgetattr(fd)[3]
    return not lflag & termios.ICANON and not lflag & termios.ECHO


def pager_mode(fd):
    """A mode of the kind less sets, unlike the program's key mode."""
    mode = termios.tcgetattr(fd)
    mode[0] &= ~termios.ICRNL
    mode[3] &= ~(termios.ICANON | termios.ECHO | termios.ECHOE | termios.ECHOK)
    mode[6][termios.VMIN] = 1
    mode[6][termios.VTIME] = 0
    return mode


class Session:
    """The terminal, the program's job on it and everything it printed."""

    def __init__(self, program, how):
        self.program, self.how = program, how
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
        # A shell takes the terminal back from its jobs, which it may do only
        # while it is not in the foreground.
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        self.before = stty_g(self.slave)
        self.output = b""
        self.pid = None

    def start(self, args, foreground=True, ignored=(), stdout=None, own_session=False):
        pid = os.fork()
        if pid == 0:
            try:
                if own_session:
                    os.setsid()
                else:
                    os.setpgid(0, 0)
                    if foreground:
                        os.tcsetpgrp(self.slave, os.getpid())
                # As a shell starts a job: every signal at its default (Python
                # ignores some), but those that the case wants ignored.
                for number in range(1, signal.NSIG):
                    try:
                        signal.signal(number, signal.SIG_DFL)
                    except (OSError, ValueError):
                        pass
                for number in ignored:
                    signal.signal(number, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                if stdout == "closed":
                    os.close(1)
                elif stdout is not None:
                    os.dup2(stdout, 1)
                os.closerange(3, 256)
                os.execv(self.program, [self.program, *args])
            finally:
                os._exit(127)
        if not own_session:
            try:
                os.setpgid(pid, pid)
            except OSError:
                pass  # the child has done it and gone on to run the program
            if foreground:
                os.tcsetpgrp(self.slave, pid)
        self.pid = pid

    def drain(self, wait):
        ready, _, _ = select.select([self.master], [], [], wait)
        if ready:
            try:
                self.output += os.read(self.master, 65536)
            except OSError:
                pass

    def wait_until(self, what, condition, seconds=DEADLINE):
        deadline = time.monotonic() + seconds
        while not condition():
            done, status = self.poll()
            if done:
                self.pid = None
                fail(f"{self.how}: ended (status {status:#x}) before {what}; "
                     f"output: {self.output!r}")
            if time.monotonic() > deadline:
                fail(f"{self.how}: waited {seconds:g} s for {what}, in vain; "
                     f"output so far: {self.output!r}")
            self.drain(0.02)

    def wait_for_text(self, text):
        self.wait_until(repr(text), lambda: text in self.output)

    def wait_for_key_mode(self):
        self.wait_until("key mode on the terminal", lambda: key_mode(self.slave))

    def poll(self, options=0):
        """(True, status) when the job changed state, (False, 0) otherwise."""
        done, status = os.waitpid(self.pid, os.WNOHANG | options)
        return done != 0, status

    def wait_stopped(self):
        deadline = time.monotonic() + DEADLINE
        while True:
            done, status = self.poll(os.WUNTRACED)
            if done and os.WIFSTOPPED(status):
                return
            if done:
                self.pid = None
                fail(f"{self.how}: ended (status {status:#x}) instead of stopping")
            if time.monotonic() > deadline:
                fail(f"{self.how}: waited {DEADLINE:g} s for the job to stop, in vain")
            self.drain(0.02)

    def wait_end(self, what="the end of the run", check=None):
        """The wait status once the job has ended; check() runs at each look
        until then and may fail the case early."""
        deadline = time.monotonic() + DEADLINE
        while True:
            done, status = self.poll(os.WUNTRACED)
            if done and os.WIFSTOPPED(status):
                fail(f"{self.how}: stopped by signal {os.WSTOPSIG(status)} "
                     f"(the terminal's mode must not change from the background)")
            if done:
                self.pid = None
                self.drain(0)
                return status
            if check is not None:
                check()
            if time.monotonic() > deadline:
                fail(f"{self.how}: waited {DEADLINE:g} s for {what}, in vain; "
                     f"output so far: {self.output!r}")
            self.drain(0.02)

    def state(self):
        """The job's state letter from /proc: R, S, T (stopped), ..."""
        with open(f"/proc/{self.pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0].decode()

    def take_terminal_back(self):
        os.tcsetpgrp(self.slave, os.getpgrp())

    def left_on_terminal(self):
        """What is still to be read on the terminal, as the shell reads it."""
        self.take_terminal_back()
        flags = fcntl.fcntl(self.slave, fcntl.F_GETFL)
        fcntl.fcntl(self.slave, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        left = b""
        try:
            while True:
                left += os.read(self.slave, 4096)
        except BlockingIOError:
            pass
        finally:
            fcntl.fcntl(self.slave, fcntl.F_SETFL, flags)
        return left

    def check_terminal_as_found(self):
        after = stty_g(self.slave)
        if after != self.before:
            fail(f"{self.how}: terminal settings differ: before {self.before}, after {after}")

    def kill(self):
        if self.pid is not None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass


def expect_signal(how, status, expected, core_allowed=False):
    if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != expected:
        fail(f"{how}: wait status {status:#x}, not ended by {expected.name}")
    if os.WCOREDUMP(status) and not core_allowed:
        fail(f"{how}: dumped core")


def expect_exit(how, status, code, output):
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != code:
        fail(f"{how}: wait status {status:#x}, not exit status {code}")
    if code == 0 and b"Kelbrin_QSort" not in output:
        fail(f"{how}: the run did not reach its last entry")


def expect_success(how, status, output):
    expect_exit(how, status, 0, output)


# The signals whose default action is to dump core.
CORE_SIGNALS = {signal.SIGQUIT, signal.SIGILL, signal.SIGTRAP, signal.SIGABRT, signal.SIGXCPU,
                signal.SIGXFSZ, signal.SIGSYS}


def read_all(fd):
    """Everything written to the pipe until its writer goes."""
    data = b""
    deadline = time.monotonic() + DEADLINE
    while True:
        if time.monotonic() > deadline:
            fail(f"waited {DEADLINE:g} s for the end of standard output, in vain: {data!r}")
        if select.select([fd], [], [], 0.05)[0]:
            chunk = os.read(fd, 65536)
            if not chunk:
                return data
            data += chunk


def without_keyboard(s, what):
    """A check for wait_end: the run must neither take the keys nor wait at a
    closing word, which it shows only when it has a keyboard."""
    def check():
        if key_mode(s.slave):
            fail(f"{s.how}: {what} put the terminal into key mode")
        if b"verdisch" in s.output:
            fail(f"{s.how}: {what} waits at its closing word as if it had a keyboard; "
                 f"output: {s.output!r}")
    return check


def case_term_or_int(s):
    how = s.how
    s.start([])
    # The second label is printed once the first entry is done: the run is
    # well under way, with the console's keys being read.
    s.wait_for_text(b"Shaker Sort")
    if not key_mode(s.slave):
        fail(f"{how}: the terminal was not put into key mode during the run")
    if how == "TERM":
        os.kill(s.pid, signal.SIGTERM)
    else:
        os.write(s.master, b"\x03")
    expect_signal(how, s.wait_end(), signal.SIGTERM if how == "TERM" else signal.SIGINT)


def case_key(s):
    # Typed once the console's keys are being read, ahead of the final wait,
    # which it then ends at once.
    s.start(["-g"])
    s.wait_for_key_mode()
    os.write(s.master, b"q")
    expect_success(s.how, s.wait_end(), s.output)
    s.drain(0.1)
    if b"verdisch....\r\n" not in s.output:
        fail(f"KEY: the closing word was not shown at the final wait: {s.output!r}")


def case_signal(s):
    number = signal.Signals["SIG" + s.how.split(":", 1)[1]]
    s.start(["-g"])
    s.wait_for_key_mode()
    os.kill(s.pid, number)
    expect_signal(s.how, s.wait_end(), number, core_allowed=number in CORE_SIGNALS)


def case_pipe(s):
    reader, writer = os.pipe()
    s.start(["-g"], stdout=writer)
    os.close(writer)
    first = b""
    deadline = time.monotonic() + DEADLINE
    while not first.endswith(b"\n"):
        if time.monotonic() > deadline:
            fail(f"PIPE: waited {DEADLINE:g} s for the first line on the pipe: {first!r}")
        if select.select([reader], [], [], 0.05)[0]:
            first += os.read(reader, 1)
    os.close(reader)
    if first != b"Bubble Sort\n":
        fail(f"PIPE: first line {first!r}")
    expect_signal(s.how, s.wait_end(), signal.SIGPIPE)


def case_closed_output(s):
    # The descriptor must not go to whatever the program opens next: its
    # writes fail, which is said at once. With no output on the terminal there
    # is nobody to read a closing word, so there is no keyboard either.
    s.start(["-g"], stdout="closed")
    s.wait_for_text(b"sortbench: cannot write to standard output: Bad file descriptor\r\n")
    status = s.wait_end(check=without_keyboard(s, "a run without output"))
    expect_exit(s.how, status, 1, s.output)
    if s.output.count(b"cannot write") != 1:
        fail(f"CLOSED_OUTPUT: the lost output should be told once: {s.output!r}")


def case_ignored(s):
    s.start(["-g"], ignored=(signal.SIGHUP, signal.SIGINT))
    s.wait_for_key_mode()
    os.kill(s.pid, signal.SIGHUP)
    os.write(s.master, b"\x03")
    s.wait_for_text(b"verdisch....")
    if not key_mode(s.slave):
        fail("IGNORED: the terminal left key mode before the final wait")
    os.write(s.master, b" ")
    expect_success(s.how, s.wait_end(), s.output)


def ctrl_z(s):
    os.write(s.master, b"\x1a")
    s.wait_stopped()
    s.take_terminal_back()
    after_stop = stty_g(s.slave)
    if after_stop != s.before:
        fail(f"{s.how}: stopped with the terminal in its key mode: {after_stop}, not {s.before}")


def case_stop(s):
    s.start(["-g"])
    s.wait_for_key_mode()
    ctrl_z(s)
    # bg: it runs on, and must leave the terminal to the shell.
    os.killpg(s.pid, signal.SIGCONT)
    s.wait_until("progress in the background", lambda: s.output.count(b"Elaps:") >= 2)
    done, status = s.poll(os.WUNTRACED)
    if done:
        fail(f"STOP: in the background it changed state: status {status:#x}")
    if stty_g(s.slave) != s.before:
        fail("STOP: in the background it changed the terminal's mode")
    # fg of a running job, as bash does it: the terminal is handed over and
    # no signal says so. The key mode comes back all the same.
    os.tcsetpgrp(s.slave, s.pid)
    s.wait_until("key mode after fg without SIGCONT", lambda: key_mode(s.slave))
    # Ctrl-Z and fg at once: the shell continues the stopped job.
    ctrl_z(s)
    os.tcsetpgrp(s.slave, s.pid)
    os.killpg(s.pid, signal.SIGCONT)
    s.wait_until("key mode after fg with SIGCONT", lambda: key_mode(s.slave))
    s.wait_for_text(b"verdisch....")
    os.write(s.master, b"\r")
    expect_success(s.how, s.wait_end(), s.output)


def case_sigstop(s):
    # A stop that the program cannot see: the shell puts its own mode back
    # while the job is stopped, and the job puts its key mode back on fg.
    s.start(["-g"])
    s.wait_for_key_mode()
    os.kill(s.pid, signal.SIGSTOP)
    s.wait_stopped()
    s.take_terminal_back()
    shell_mode = termios.tcgetattr(s.slave)
    shell_mode[3] |= termios.ICANON | termios.ECHO
    termios.tcsetattr(s.slave, termios.TCSANOW, shell_mode)
    os.tcsetpgrp(s.slave, s.pid)
    os.killpg(s.pid, signal.SIGCONT)
    s.wait_for_key_mode()
    s.wait_for_text(b"verdisch....")
    os.write(s.master, b"q")
    expect_success(s.how, s.wait_end(), s.output)


FLOODS = 40


def case_stop_flood(s):
    # A hundred SIGTSTP and SIGCONT pairs from a shell's kill, as fast as it
    # sends them, again and again: now and then a SIGCONT comes while the stop
    # is being taken. The job must be running after each flood, whose last
    # signal was SIGCONT.
    s.start(["-g"])
    s.wait_for_key_mode()
    flood = f"for i in $(seq 100); do kill -TSTP {s.pid}; kill -CONT {s.pid}; done"
    for number in range(1, FLOODS + 1):
        subprocess.run(["bash", "-c", flood], check=True, timeout=60)
        # A stop would be for good; a job that goes on leaves the stopped
        # state at once.
        deadline = time.monotonic() + 1
        while s.state() == "T" and time.monotonic() < deadline:
            time.sleep(0.005)
        if s.state() == "T":
            fail(f"STOP_FLOOD: stopped after flood {number}, whose last signal was SIGCONT")
    s.wait_for_key_mode()
    s.wait_for_text(b"verdisch....")
    os.write(s.master, b"q")
    expect_success(s.how, s.wait_end(), s.output)


def case_background(s):
    s.start(["-g"], foreground=False)
    status = s.wait_end("a background job to end by itself",
                        check=without_keyboard(s, "a background job"))
    expect_success(s.how, status, s.output)


def case_setsid(s):
    # setsid on the shell's terminal: stdin is a terminal, but the shell's.
    s.start(["-g"], own_session=True)
    status = s.wait_end("a job of another session to end by itself",
                        check=without_keyboard(s, "a job of another session"))
    expect_success(s.how, status, s.output)


def case_pager(s):
    # sortbench -g | (sleep 0.3; less): the pager comes a little later, sets
    # its mode and reads the keys; this script is the pager.
    reader, writer = os.pipe()
    s.start(["-g"], stdout=writer)
    os.close(writer)
    time.sleep(0.3)
    pager = pager_mode(s.slave)
    termios.tcsetattr(s.slave, termios.TCSANOW, pager)
    pager_g = stty_g(s.slave)
    os.write(s.master, b"q")
    output = read_all(reader)
    os.close(reader)
    status = s.wait_end()
    expect_success(s.how, status, output)
    if b"verdisch" in output:
        fail(f"PAGER: a run whose output goes to a pipe showed its closing word: {output!r}")
    if stty_g(s.slave) != pager_g:
        fail(f"PAGER: the pager's mode was changed: {stty_g(s.slave)}, not {pager_g}")
    left = s.left_on_terminal()
    if left != b"q":
        fail(f"PAGER: the pager's key was taken: {left!r} left on the terminal")
    termios.tcsetattr(s.slave, termios.TCSANOW, s.before_mode)


def case_mode_changed(s):
    s.start(["-g"])
    s.wait_for_key_mode()
    other = pager_mode(s.slave)
    termios.tcsetattr(s.slave, termios.TCSANOW, other)
    other_g = stty_g(s.slave)
    os.kill(s.pid, signal.SIGTERM)
    expect_signal(s.how, s.wait_end(), signal.SIGTERM)
    if stty_g(s.slave) != other_g:
        fail(f"MODE_CHANGED: the other program's mode was overwritten: {stty_g(s.slave)}, "
             f"not {other_g}")
    s.take_terminal_back()
    termios.tcsetattr(s.slave, termios.TCSANOW, s.before_mode)


def case_type_ahead(s):
    s.start(["-g"])
    s.wait_for_text(b"verdisch....")
    os.write(s.master, b"xecho hi\n")
    expect_success(s.how, s.wait_end(), s.output)
    s.check_terminal_as_found()
    left = s.left_on_terminal()
    if left != b"echo hi\n":
        fail(f"TYPE_AHEAD: the shell would read {left!r}, not b'echo hi\\n'")


def case_hangup(s):
    # trap '' HUP; sortbench -g; then the terminal closes. The kernel sends
    # SIGHUP to the session's leader, this script, which ignores it too, as a
    # shell that passes it on to its jobs.
    s.start(["-g"], ignored=(signal.SIGHUP,))
    if s.how == "HANGUP":
        s.wait_for_key_mode()
    else:
        s.wait_for_text(b"verdisch....")
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    os.close(s.master)
    s.master = os.open("/dev/null", os.O_RDONLY)  # nothing more to read from it
    os.killpg(s.pid, signal.SIGHUP)
    status = s.wait_end("the end of a run whose terminal hung up")
    # During the run its later lines are lost, and the run fails; at the
    # closing word everything was shown.
    expect_exit(s.how, status, 1 if s.how == "HANGUP" else 0, s.output)


def case_controls(s):
    # --controls on the console: Space holds the run, q (or Escape alone) then
    # ends it at once with status 0, before its closing word.
    s.start(["--controls", "--speed", "10"])
    s.wait_for_text(b"Shaker Sort")
    s.wait_for_key_mode()
    os.write(s.master, b" ")
    # Held: no entry begins while paused. A run that is slow to take the key
    # passes this, so it decides nothing by time alone.
    time.sleep(0.5)
    s.drain(0)
    printed = s.output
    time.sleep(1.0)
    s.drain(0)
    if s.output.count(b"Elaps") > printed.count(b"Elaps") + 1:
        fail(f"{s.how}: the run went on while paused: {s.output!r}")
    os.write(s.master, b"q" if s.how == "CONTROLS" else b"\x1b")
    status = s.wait_end("the end that the key asks for")
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        fail(f"{s.how}: wait status {status:#x}, not exit status 0")
    if b"verdisch" in s.output or b"Kelbrin_QSort" in s.output:
        fail(f"{s.how}: the run went on to its end: {s.output!r}")


CASES = {
    "CONTROLS": case_controls,
    "CONTROLS_ESCAPE": case_controls,
    "TERM": case_term_or_int,
    "INT": case_term_or_int,
    "KEY": case_key,
    "PIPE": case_pipe,
    "CLOSED_OUTPUT": case_closed_output,
    "IGNORED": case_ignored,
    "STOP": case_stop,
    "SIGSTOP": case_sigstop,
    "STOP_FLOOD": case_stop_flood,
    "BACKGROUND": case_background,
    "SETSID": case_setsid,
    "PAGER": case_pager,
    "MODE_CHANGED": case_mode_changed,
    "TYPE_AHEAD": case_type_ahead,
    "HANGUP": case_hangup,
    "HANGUP_AT_END": case_hangup,
}

# Cases after which the terminal is gone.
NO_FINAL_CHECK = {"HANGUP", "HANGUP_AT_END"}


def run_case(s):
    case = CASES.get(s.how) or (case_signal if s.how.startswith("SIGNAL:") else None)
    if case is None:
        fail(f"no case {s.how}")
    s.before_mode = termios.tcgetattr(s.slave)
    case(s)
    if s.how not in NO_FINAL_CHECK:
        s.check_terminal_as_found()


def drive(program, how):
    """In a session of its own: the shell's part."""
    os.setsid()

    def stopped_from_outside(number, _frame):
        raise Failure(f"{how}: ended from outside by signal {number}")

    signal.signal(signal.SIGTERM, stopped_from_outside)
    session = Session(program, how)
    started = time.monotonic()
    try:
        run_case(session)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        session.kill()
        return 1
    except BaseException:
        traceback.print_exc()
        session.kill()
        return 1
    print(f"pty run {how}: ok after {time.monotonic() - started:.2f} s")
    return 0


def main():
    program, how = sys.argv[1], sys.argv[2]
    sys.stdout.flush()
    pid = os.fork()
    if pid == 0:
        code = 1
        try:
            code = drive(program, how)
        finally:
            sys.stdout.flush()
            sys.stderr.flush()
            os._exit(code)
    # Whatever ends this script ends the session's leader, which ends the job.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda _n, _f: os.kill(pid, signal.SIGTERM))
    _, status = os.waitpid(pid, 0)
    sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 1)


if __name__ == "__main__":
    main()
