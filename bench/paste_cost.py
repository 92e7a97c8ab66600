#!/usr/bin/env python3
"""What a bracketed paste of SIZE bytes costs the wait for a key, and what a
pasted word's line of 4096 bytes costs the prompt.

Runs PROGRAM on a pseudo-terminal under the C.UTF-8 locale, types "дом" and
Enter, waits for the answer, then pastes SIZE bytes of text between the
paste's start and end markers, as a terminal with bracketed paste on sends
them, and prints the processor time (user and system seconds) the program
used in all; the same for a run that takes a plain key instead, so that
what the paste adds can be read off; and the same for a run whose word's
line, "дом" and text up to the line's bound with its end, is pasted at the
prompt, then a plain key.

    paste_cost.py PROGRAM SIZE
"""

import os
import pty
import select
import sys
import time

ANSWER = "Место проживания.".encode()
LONGEST_LINE = 4096  # with its end, as the program holds a line typed on a terminal


def read_until(fd, wanted, seconds=10):
    seen = b""
    deadline = time.monotonic() + seconds
    while wanted not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise SystemExit("the program did not answer: " + repr(seen[-200:]))
        try:
            seen += os.read(fd, 4096)
        except OSError:
            break
    return seen


def run(program, key, line="дом\r".encode()):
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(program, [program], {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"})
    read_until(fd, "слово: ".encode())
    os.write(fd, line)
    read_until(fd, ANSWER)
    time.sleep(0.05)  # the terminal in key mode by now
    view = memoryview(key)
    while view:
        _, writable, _ = select.select([fd], [fd], [], 10)
        if fd in writable:
            view = view[os.write(fd, view[:65536]):]
        else:
            try:
                os.read(fd, 65536)  # keep the screen side drained
            except OSError:
                pass
    while True:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            break
        if select.select([fd], [], [], 0.1)[0]:
            try:
                os.read(fd, 65536)
            except OSError:
                pass
    os.close(fd)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise SystemExit("the program did not end with status 0")
    return usage.ru_utime, usage.ru_stime


def main():
    program, size = sys.argv[1], int(sys.argv[2])
    text = (b"pasted text, line after line\r" * (size // 30 + 1))[:size]
    paste_user, paste_system = run(program, b"\x1b[200~" + text + b"\x1b[201~")
    key_user, key_system = run(program, b"q")
    word = "дом ".encode()
    line = word + b"a" * (LONGEST_LINE - len(word) - 1) + b"\r"
    line_user, line_system = run(program, b"q", b"\x1b[200~" + line + b"\x1b[201~")
    print(f"{paste_user + paste_system:.3f} {key_user + key_system:.3f} {line_user + line_system:.3f}")


main()
