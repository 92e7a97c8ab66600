#!/usr/bin/env python3
"""Runs a command that ends in the program on a new pseudo-terminal and types
at it as a user would: once the prompt shows, the word "дом" and Enter, then
a key once the answer shows. Fails unless the texts read as UTF-8, the key is
not echoed, the terminal is asked to mark pastes from the prompt on and to
stop after the wait, the command ends with status 0 and the terminal's
settings are as they were. Prints what the terminal showed of the run. Usage:
    fresh_debian_run.py COMMAND [ARGUMENT...]
"""

import os
import pty
import select
import sys
import termios
import time

PROMPT = "Введите слово: ".encode()
ANSWER = "Введите слово: дом\r\nОпределение: Место проживания.".encode()
MARK_PASTES = b"\x1b[?2004h"
STOP_MARKING_PASTES = b"\x1b[?2004l"
BUILD_LIMIT = 1800  # seconds for the packages and the build before the prompt
STEP_LIMIT = 10


def fail(message, screen):
    tail = screen[-2000:].decode(errors="replace")
    sys.exit(f"{message}\n--- the terminal's last output ---\n{tail}")


def main():
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.setsid()
        os.login_tty(slave)
        os.execvp(sys.argv[1], sys.argv[1:])

    screen = bytearray()

    def read_until(wanted, seconds):
        deadline = time.monotonic() + seconds
        while wanted not in screen:
            left = deadline - time.monotonic()
            if left <= 0:
                fail(f"not shown within {seconds} s: {wanted.decode()!r}", screen)
            if select.select([master], [], [], left)[0]:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    fail(f"the command ended before showing {wanted.decode()!r}", screen)
                screen.extend(chunk)

    try:
        read_until(MARK_PASTES + PROMPT, BUILD_LIMIT)
        shown_from = screen.rfind(MARK_PASTES + PROMPT)
        os.write(master, "дом\r".encode())
        read_until(ANSWER, STEP_LIMIT)
        time.sleep(0.2)  # the key comes once the user has read the answer
        os.write(master, b"x")
        deadline = time.monotonic() + STEP_LIMIT
        while True:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            if time.monotonic() > deadline:
                fail("the key did not end the run", screen)
            if select.select([master], [], [], 0.05)[0]:
                try:
                    screen.extend(os.read(master, 65536))
                except OSError:
                    pass
    except BaseException:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        raise

    run = bytes(screen[shown_from:])
    shown = run.replace(MARK_PASTES, b"").replace(STOP_MARKING_PASTES, b"")
    print(shown.decode(errors="replace").replace("\r\n", "\n"))
    if run != MARK_PASTES + ANSWER + STOP_MARKING_PASTES:
        fail(f"the terminal showed other bytes: {run!r}", screen)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        fail(f"the run ended with wait status {status}", screen)
    if termios.tcgetattr(slave) != before:
        fail("the terminal's settings differ after the run", screen)


main()
