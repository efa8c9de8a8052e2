"""Runs sortbench on a pseudo-terminal, the way a user starts it from a console
when there is no display, and ends the run one way:

  pty_run.py SORTBENCH TERM   SIGTERM once the second entry has started
  pty_run.py SORTBENCH INT    Ctrl-C typed on the terminal then
  pty_run.py SORTBENCH KEY    a "-g" run with a key typed at its start, which
                              then ends by itself

Checks how the process ended (killed by that signal with no core dump, or
status 0) and that the terminal's settings are afterwards exactly what they
were before the run, as `stty -g` would show them. Exits 1 on any failure.
Deadlines are generous and never judge speed.
"""

import fcntl
import os
import select
import signal
import sys
import termios
import time


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def main():
    program, how = sys.argv[1], sys.argv[2]
    args = [program, "-g"] if how == "KEY" else [program]
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)

    pid = os.fork()
    if pid == 0:
        try:
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            os.close(master)
            os.close(slave)
            os.execv(program, args)
        finally:
            os._exit(127)

    output = b""

    def drain(wait):
        nonlocal output
        ready, _, _ = select.select([master], [], [], wait)
        if ready:
            try:
                output += os.read(master, 65536)
            except OSError:
                pass

    def wait_for(what, seconds):
        deadline = time.monotonic() + seconds
        while what not in output:
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                fail(f"{how}: no {what!r} after {seconds} s; output so far: {output!r}")
            drain(0.05)

    if how == "KEY":
        # Typed once the console's keys are being read, ahead of the final
        # wait, which it then ends at once.
        wait_for(b"no display available", 300)
        deadline = time.monotonic() + 60
        while termios.tcgetattr(slave)[3] & termios.ICANON:
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                fail("KEY: the terminal was never put into key mode")
            drain(0.02)
        os.write(master, b"q")
    else:
        # The second label is printed once the first entry is done: the run
        # is well under way, with the console's keys being read.
        wait_for(b"Shaker Sort", 600)
        during = termios.tcgetattr(slave)
        if during[3] & termios.ICANON or during[3] & termios.ECHO:
            fail(f"{how}: the terminal was not put into key mode during the run")
        if how == "TERM":
            os.kill(pid, signal.SIGTERM)
        else:
            os.write(master, b"\x03")

    sent = time.monotonic()
    deadline = sent + (900 if how == "KEY" else 60)
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            fail(f"{how}: still running long after it should have ended")
        drain(0.02)
    took = time.monotonic() - sent

    if how == "KEY":
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            fail(f"KEY: wait status {status:#x}, not exit status 0")
        if b"Kelbrin_QSort" not in output:
            fail("KEY: the run did not reach its last entry")
    else:
        expected = signal.SIGTERM if how == "TERM" else signal.SIGINT
        if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != expected:
            fail(f"{how}: wait status {status:#x}, not ended by {expected.name}")
        if os.WCOREDUMP(status):
            fail(f"{how}: dumped core")

    after = termios.tcgetattr(slave)
    if after != before:
        fail(f"{how}: terminal settings differ: before {before}, after {after}")
    print(f"pty run ending with {how}: ok, ended {took:.2f} s after the signal or key")


if __name__ == "__main__":
    main()
