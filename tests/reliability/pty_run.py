"""Runs sortbench on a pseudo-terminal, the way a user starts it from a shell
when there is no display, and ends or disturbs the run one way:

  pty_run.py SORTBENCH TERM        SIGTERM once the second entry has started
  pty_run.py SORTBENCH INT         Ctrl-C typed on the terminal then
  pty_run.py SORTBENCH KEY         a "-g" run with a key typed at its start; it
                                   shows its closing word and then ends by itself
  pty_run.py SORTBENCH SIGNAL:NAME a "-g" run ended by that signal
  pty_run.py SORTBENCH PIPE        standard output a pipe whose reader goes
                                   away after the first line, as with `| head -1`
  pty_run.py SORTBENCH CLOSED_OUTPUT standard output closed: a key still ends
                                   the run, which fails for its lost output
  pty_run.py SORTBENCH IGNORED     SIGHUP and SIGINT ignored from the start, as
                                   under nohup: both sent, the run goes on, and
                                   a key at its closing word ends it
  pty_run.py SORTBENCH STOP        Ctrl-Z, then `bg`, then `fg`, then a key at
                                   the closing word ends it
  pty_run.py SORTBENCH SIGSTOP     stopped by SIGSTOP, its terminal set back by
                                   the shell, then continued in the foreground
  pty_run.py SORTBENCH BACKGROUND  started as a background job: it never
                                   touches the terminal's mode and ends by itself

This script plays the shell: it leads a session of its own on the terminal and
runs the program as a job in a process group of its own, in the foreground or
not. It checks how the process ended (killed by the signal, or status 0) and
that the terminal's settings, as `stty -g` shows them, are afterwards exactly
what they were before the run. Exits 1 on any failure. Deadlines are generous
and never judge speed.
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

    def start(self, args, foreground=True, ignored=(), stdout=None):
        pid = os.fork()
        if pid == 0:
            try:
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

    def wait_until(self, what, seconds, condition):
        deadline = time.monotonic() + seconds
        while not condition():
            done, status = self.poll()
            if done:
                self.pid = None
                fail(f"{self.how}: ended (status {status:#x}) before {what}; "
                     f"output: {self.output!r}")
            if time.monotonic() > deadline:
                fail(f"{self.how}: no {what} after {seconds} s; output so far: {self.output!r}")
            self.drain(0.02)

    def wait_for_text(self, text, seconds):
        self.wait_until(repr(text), seconds, lambda: text in self.output)

    def wait_for_key_mode(self):
        self.wait_until("key mode on the terminal", 300, lambda: key_mode(self.slave))

    def poll(self, options=0):
        """(True, status) when the job changed state, (False, 0) otherwise."""
        done, status = os.waitpid(self.pid, os.WNOHANG | options)
        return done != 0, status

    def wait_stopped(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            done, status = self.poll(os.WUNTRACED)
            if done and os.WIFSTOPPED(status):
                return
            if done:
                fail(f"{self.how}: ended (status {status:#x}) instead of stopping")
            if time.monotonic() > deadline:
                fail(f"{self.how}: not stopped after {seconds} s")
            self.drain(0.02)

    def wait_end(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            done, status = self.poll(os.WUNTRACED)
            if done and os.WIFSTOPPED(status):
                fail(f"{self.how}: stopped by signal {os.WSTOPSIG(status)} "
                     f"(the terminal's mode must not change from the background)")
            if done:
                self.pid = None
                return status
            if time.monotonic() > deadline:
                fail(f"{self.how}: still running long after it should have ended")
            self.drain(0.02)

    def take_terminal_back(self):
        os.tcsetpgrp(self.slave, os.getpgrp())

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


def expect_success(how, status, output):
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        fail(f"{how}: wait status {status:#x}, not exit status 0")
    if b"Kelbrin_QSort" not in output:
        fail(f"{how}: the run did not reach its last entry")


# The signals whose default action is to dump core.
CORE_SIGNALS = {signal.SIGQUIT, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGSYS}


def run_case(s):
    how = s.how
    if how in ("TERM", "INT"):
        s.start([])
        # The second label is printed once the first entry is done: the run
        # is well under way, with the console's keys being read.
        s.wait_for_text(b"Shaker Sort", 600)
        if not key_mode(s.slave):
            fail(f"{how}: the terminal was not put into key mode during the run")
        if how == "TERM":
            os.kill(s.pid, signal.SIGTERM)
        else:
            os.write(s.master, b"\x03")
        expect_signal(how, s.wait_end(60), signal.SIGTERM if how == "TERM" else signal.SIGINT)
    elif how == "KEY":
        # Typed once the console's keys are being read, ahead of the final
        # wait, which it then ends at once.
        s.start(["-g"])
        s.wait_for_key_mode()
        os.write(s.master, b"q")
        status = s.wait_end(900)
        expect_success(how, status, s.output)
        s.drain(0.1)
        if b"verdisch....\r\n" not in s.output:
            fail(f"KEY: the closing word was not shown at the final wait: {s.output!r}")
    elif how.startswith("SIGNAL:"):
        number = signal.Signals["SIG" + how.split(":", 1)[1]]
        s.start(["-g"])
        s.wait_for_key_mode()
        os.kill(s.pid, number)
        expect_signal(how, s.wait_end(60), number, core_allowed=number in CORE_SIGNALS)
    elif how == "PIPE":
        reader, writer = os.pipe()
        s.start(["-g"], stdout=writer)
        os.close(writer)
        s.wait_for_key_mode()
        first = b""
        deadline = time.monotonic() + 300
        while not first.endswith(b"\n"):
            if time.monotonic() > deadline:
                fail(f"PIPE: no first line on the pipe: {first!r}")
            if select.select([reader], [], [], 0.05)[0]:
                first += os.read(reader, 1)
        os.close(reader)
        if first != b"Bubble Sort\n":
            fail(f"PIPE: first line {first!r}")
        expect_signal(how, s.wait_end(600), signal.SIGPIPE)
    elif how == "CLOSED_OUTPUT":
        # The descriptor must not go to whatever the program opens next (the
        # key reader's own pipe): its writes fail, and the keys still work.
        # It is said at once, not only after the final wait that follows.
        s.start(["-g"], stdout="closed")
        s.wait_for_text(b"sortbench: cannot write to standard output: Bad file descriptor\r\n",
                        300)
        if not key_mode(s.slave):
            fail("CLOSED_OUTPUT: the keys are not being read")
        os.write(s.master, b"q")
        status = s.wait_end(300)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 1:
            fail(f"CLOSED_OUTPUT: wait status {status:#x}, not exit status 1")
        if s.output.count(b"cannot write") != 1:
            fail(f"CLOSED_OUTPUT: the lost output should be told once: {s.output!r}")
    elif how == "IGNORED":
        s.start(["-g"], ignored=(signal.SIGHUP, signal.SIGINT))
        s.wait_for_key_mode()
        os.kill(s.pid, signal.SIGHUP)
        os.write(s.master, b"\x03")
        s.wait_for_text(b"verdisch....", 900)
        if not key_mode(s.slave):
            fail("IGNORED: the terminal left key mode before the final wait")
        os.write(s.master, b" ")
        expect_success(how, s.wait_end(60), s.output)
    elif how == "STOP":
        s.start(["-g"])
        s.wait_for_key_mode()
        os.write(s.master, b"\x1a")  # Ctrl-Z
        s.wait_stopped(60)
        s.take_terminal_back()
        after_stop = stty_g(s.slave)
        if after_stop != s.before:
            fail(f"STOP: stopped with the terminal in its key mode: {after_stop}, not {s.before}")
        # bg: it runs on, and must leave the terminal to the shell.
        os.killpg(s.pid, signal.SIGCONT)
        s.wait_until("progress in the background", 300,
                     lambda: s.output.count(b"Elaps:") >= 2)
        done, status = s.poll(os.WUNTRACED)
        if done:
            fail(f"STOP: in the background it changed state: status {status:#x}")
        if stty_g(s.slave) != s.before:
            fail("STOP: in the background it changed the terminal's mode")
        # fg: the shell gives it the terminal and continues it; the key mode
        # comes back.
        os.tcsetpgrp(s.slave, s.pid)
        os.killpg(s.pid, signal.SIGCONT)
        s.wait_for_key_mode()
        s.wait_for_text(b"verdisch....", 900)
        os.write(s.master, b"\r")
        expect_success(how, s.wait_end(60), s.output)
    elif how == "SIGSTOP":
        # A stop that the program cannot see: the shell puts its own mode back
        # while the job is stopped, and the job puts its key mode back on fg.
        s.start(["-g"])
        s.wait_for_key_mode()
        os.kill(s.pid, signal.SIGSTOP)
        s.wait_stopped(60)
        s.take_terminal_back()
        shell_mode = termios.tcgetattr(s.slave)
        shell_mode[3] |= termios.ICANON | termios.ECHO
        termios.tcsetattr(s.slave, termios.TCSANOW, shell_mode)
        os.tcsetpgrp(s.slave, s.pid)
        os.killpg(s.pid, signal.SIGCONT)
        s.wait_for_key_mode()
        s.wait_for_text(b"verdisch....", 900)
        os.write(s.master, b"q")
        expect_success(how, s.wait_end(60), s.output)
    elif how == "BACKGROUND":
        s.start(["-g"], foreground=False)
        deadline = time.monotonic() + 900
        while True:
            done, status = s.poll(os.WUNTRACED)
            if done:
                break
            if key_mode(s.slave):
                fail("BACKGROUND: a background job put the terminal into key mode")
            if time.monotonic() > deadline:
                fail("BACKGROUND: still running after 900 s")
            s.drain(0.02)
        s.pid = None if not os.WIFSTOPPED(status) else s.pid
        if os.WIFSTOPPED(status):
            fail(f"BACKGROUND: stopped by signal {os.WSTOPSIG(status)} at output {s.output!r}")
        expect_success(how, status, s.output)
    else:
        fail(f"no case {how}")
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
