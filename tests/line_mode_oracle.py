#!/usr/bin/python3
"""The word's line as the kernel's own line mode edits it.

The same keys, under the same stty settings, go to two pseudo-terminals: on
one the program reads its word out of line mode with its own line editor; on
the other a small reader reads it in the kernel's canonical mode, as the
program's word extraction would (blanks and blank lines skipped, the word up
to the next blank or the end of input), and answers by asking the program
itself through a pipe. A terminal model (pyte) renders what each terminal
showed; the two screens, and the two answers, must be the same.

Where the program means to do better than the kernel, the case is given to
the kernel in the form whose answer is the program's (MEANT below, each with
its reason), or that part of it is not compared. The cases come from a
seeded generator; a failing one is cut down to the fewest keys that still
fail (for --cut-seconds at most: the suite's runs take 20, so that a broken
program fails them within a minute), and printed so that it can be run
again:

    line_mode_oracle.py PROGRAM --seed S --cases N [--charset koi8-r]
    line_mode_oracle.py PROGRAM --stty='ARGS' --keys HEX [--charset koi8-r]

The terminal speaks UTF-8 (no locale set), or KOI8-R (LC_ALL=ru_RU.KOI8-R:
the program converts it by its name, the locale need not be installed).

Exit status 0 when every case agrees, 1 otherwise, 77 when this machine
lacks the terminal model (python3-pyte), or 1 for that too where
DICTIONARY_NO_SKIPS is 1.
"""

import argparse
import os
import pty
import random
import select
import signal
import subprocess
import sys
import termios
import time

try:
    import pyte
except ImportError:
    print("python3-pyte is not installed (scripts/install-terminals.sh installs what is missing)")
    sys.exit(1 if os.environ.get("DICTIONARY_NO_SKIPS") == "1" else 77)

ROWS, COLUMNS = 24, 80
CHARSET = "utf-8"  # the terminal's, as Python names it
PATIENCE = 5.0  # seconds a side may take to answer
ESC = b"\x1b"
BLANKS = b" \t\n\v\f\r"

# What the generator types, by kind. The editing characters are given as
# names, made bytes by the case's settings.
LETTERS = ["a", "x", "y", "S", "T", "L", "д", "о", "м", "ж", "Ё", "_", "7"]
OTHERS = [" ", " ", "\t", ".", "-", "\x01"]
WORDS = ["дом", "STL", "клавиатура"]
WIDE = "中"
EDITING = ["erase", "erase", "werase", "kill", "lnext", "reprint", "esc"]
INVALID = [b"\xd0", b"\x80", b"\xff"]  # a lead byte alone, a continuation alone, no UTF-8 at all

SETTINGS = [
    ["-iutf8"], ["iutf8"], ["-echoe"], ["-echok"], ["-echoke"], ["-echoctl"],
    ["-echo"], ["-echo", "echonl"], ["-iexten"], ["erase", "^H"], ["werase", "^X"], ["-icrnl"],
]

# The program's differences from the kernel that are meant, each with why.
MEANT = {
    "iutf8": "Backspace erases a whole character of the terminal's charset whether or not "
             "iutf8 is set; without it the kernel erases a byte: the kernel runs with iutf8",
    "wide": "a wide character takes two columns and its erase takes both back; the kernel "
            "takes back one: where a wide character is typed only the answers are compared",
    "stray": "a continuation byte with no lead byte is a character of its own, erased alone; "
             "the kernel erases the character before it with it: the kernel is given an "
             "invalid byte (FF), which both take alone",
    "lnext_cr": "the terminal's input flags stay the kernel's, so Enter after Ctrl+V comes as "
                "a line feed (ICRNL) before the program sees it: the kernel is given Ctrl+V "
                "and a line feed",
    "eof": "Ctrl+D after a word ends the word and the input where it is, as Enter would, "
           "without a line end; the kernel hands the word over and its reader waits for a "
           "second Ctrl+D: the kernel is given one, and nothing after it is typed",
    "not_generated": "Ctrl+L draws the prompt and the line again (the kernel takes it into "
                     "the line), a paste's markers start a paste, and the signal characters "
                     "are the kernel's in both: none of them is generated",
    "koi8r_letters": "in KOI8-R the kernel, judging a byte as Latin-1, takes в, В, ё and Ё "
                     "(D7, F7, A3, B3: Latin-1's ×, ÷, £ and ³) for signs where Ctrl+W erases "
                     "a word; the program takes them for letters: none is generated in KOI8-R",
}


def control(name):
    """The byte of stty's ^X notation."""
    return bytes([0x7F if name == "^?" else ord(name[1].upper()) ^ 0x40])


class Case:
    def __init__(self, stty, keys):
        self.stty = list(stty)
        self.keys = list(keys)  # each a bytes object: one key or character

    def setting(self, name, default):
        if name in self.stty:
            return control(self.stty[self.stty.index(name) + 1])
        return default

    def on(self, flag):
        return ("-" + flag) not in self.stty

    def describe(self):
        typed = b"".join(self.keys)
        return (f"stty {' '.join(self.stty) or '(as a new terminal)'}; typed {typed!r}\n"
                f"  again: {sys.argv[0]} PROGRAM --stty='{' '.join(self.stty)}' --keys {typed.hex()}")


def encoded(text):
    return text.encode(CHARSET)


def generate(rng):
    utf8 = CHARSET == "utf-8"
    signs_to_the_kernel = "" if utf8 else "вВёЁ"  # MEANT["koi8r_letters"]
    letters = [c for c in LETTERS if c not in signs_to_the_kernel]
    words = [w for w in WORDS if not any(c in signs_to_the_kernel for c in w)]
    stty = []
    for setting in rng.sample(SETTINGS, rng.randint(0, 3)):
        stty += setting
    case = Case(stty, [])
    names = {
        "erase": case.setting("erase", b"\x7f"),
        "werase": case.setting("werase", b"\x17"),
        "kill": b"\x15",
        "lnext": b"\x16",
        "reprint": b"\x12",
        "esc": ESC,
    }
    line_end = b"\r" if case.on("icrnl") else b"\n"
    keys = []
    if rng.random() < 0.15:
        keys += [rng.choice([b" ", b"\t", b""]), line_end]  # a blank line first
    for _ in range(rng.randint(1, 14)):
        kind = rng.random()
        if kind < 0.35:
            keys.append(encoded(rng.choice(letters)))
        elif kind < 0.5:
            keys.append(encoded(rng.choice(OTHERS)))
        elif kind < 0.6:
            keys += [encoded(c) for c in rng.choice(words)]
        elif kind < 0.85:
            keys.append(names[rng.choice(EDITING)])
        elif kind < 0.9 and utf8:
            keys.append(encoded(WIDE))
        elif kind < 0.95 and utf8:
            keys.append(rng.choice(INVALID))  # every byte is a character of KOI8-R
        else:
            keys.append(b"\x04")
        if keys[-1] == ESC:
            keys.append(encoded(rng.choice(letters)))  # no paste's marker
    if rng.random() < 0.5:
        keys += [encoded(c) for c in rng.choice(words)]
    if keys and keys[-1] == names["lnext"]:
        keys.append(b"a")
    keys += [line_end, b"\x04"]
    case.keys = keys
    return case


def as_typed(case):
    """The bytes the program is typed and those the kernel is, by MEANT."""
    lnext = b"\x16" if case.on("iexten") else None
    program, kernel = b"", b""
    keys = b"".join(case.keys)
    i = 0
    while i < len(keys):
        byte = keys[i:i + 1]
        if byte == lnext and i + 1 < len(keys):
            following = keys[i + 1:i + 2]
            program += byte + following
            if following == b"\r" and case.on("icrnl"):
                following = b"\n"  # MEANT["lnext_cr"]
            elif CHARSET == "utf-8" and 0x80 <= keys[i + 1] < 0xC0 and not continues(keys, i + 1):
                following = b"\xff"  # MEANT["stray"]
            kernel += byte + following
            i += 2
            continue
        if byte == b"\x04":
            return program + byte, kernel + byte + byte  # MEANT["eof"]
        if CHARSET == "utf-8" and 0x80 <= keys[i] < 0xC0 and not continues(keys, i):
            program += byte
            kernel += b"\xff"  # MEANT["stray"]
        else:
            program += byte
            kernel += byte
        i += 1
    return program, kernel


def continues(keys, i):
    """Whether the continuation byte at i is part of a character begun before it."""
    start = i
    while start > 0 and 0x80 <= keys[start - 1] < 0xC0 and i - start < 3:
        start -= 1
    if start == 0:
        return False
    lead = keys[start - 1]
    length = 2 if 0xC2 <= lead < 0xE0 else 3 if 0xE0 <= lead < 0xF0 else 4 if 0xF0 <= lead < 0xF5 else 0
    return length > 0 and i - (start - 1) < length


class Pty:
    """A program on a pseudo-terminal of its own, as its session's terminal."""

    def __init__(self, argv, env, child=None):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                if child is not None:
                    child()
                else:
                    os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.output = b""
        self.status = None

    def read(self, until, patience=PATIENCE):
        deadline = time.monotonic() + patience
        while not until():
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    data = b""
                if not data:
                    self.reap(True)
                    return until()
                self.output += data
        return True

    def shows(self, text, after=0):
        return self.read(lambda: text in self.output[after:])

    def in_key_mode(self):
        def key_mode():
            try:
                return not termios.tcgetattr(self.master)[3] & termios.ICANON
            except termios.error:
                return False
        deadline = time.monotonic() + PATIENCE
        while not key_mode():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.001)
        return True

    def reading(self):
        """Whether the program sleeps in a read of its terminal: it has taken
        what came before (the bytes there when it took key mode it counts
        as typed ahead, and shown by the kernel already)."""
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            try:
                for task in os.listdir(f"/proc/{self.pid}/task"):
                    with open(f"/proc/{self.pid}/task/{task}/wchan") as wchan:
                        if wchan.read().strip() in ("wait_woken", "n_tty_read"):
                            return True
            except OSError:
                pass
            time.sleep(0.001)
        return False

    def type(self, data):
        os.write(self.master, data)

    def reap(self, wait):
        if self.status is None:
            pid, status = os.waitpid(self.pid, 0 if wait else os.WNOHANG)
            if pid:
                self.status = status

    def end(self):
        self.read(lambda: self.status is not None, 1.0)
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            self.reap(True)
        os.close(self.master)


# The controls a terminal acts on; it ignores the others, which the model
# does not all do.
ACTED_ON = b"\b\t\n\r\x1b"


def screen_of(output):
    screen = pyte.Screen(COLUMNS, ROWS)
    shown = bytes(b for b in output if b >= 0x20 and b != 0x7F or b in ACTED_ON)
    pyte.Stream(screen).feed(shown.decode(CHARSET, "replace"))
    return screen.display, (screen.cursor.y, screen.cursor.x)


def environment():
    variables = {"PATH": "/usr/bin:/bin", "TERM": "xterm"}
    if CHARSET != "utf-8":
        variables["LC_ALL"] = "ru_RU.KOI8-R"
    return variables


def kernel_side(program, prompt, stty, typed):
    """The kernel's canonical mode, read as the program's word extraction reads."""

    def reader():
        # MEANT["iutf8"]; a byte is a character of KOI8-R.
        subprocess.run(["stty"] + stty + ["iutf8" if CHARSET == "utf-8" else "-iutf8"], check=True)
        os.write(1, prompt)
        word, ended = b"", False
        while not ended:
            chunk = os.read(0, 4096)
            if not chunk:
                break
            for byte in chunk:
                if bytes([byte]) in BLANKS:
                    if word:
                        ended = True
                        break
                else:
                    word += bytes([byte])
        answer = subprocess.run([program], input=word.decode(CHARSET, "replace").encode("cp866", "replace"),
                                stdout=subprocess.PIPE, start_new_session=True,
                                check=True).stdout
        os.write(1, encoded(answer.decode("cp866")[len(prompt.decode(CHARSET)):]))
        os._exit(0)

    side = Pty(None, None, reader)
    if not side.shows(prompt):
        side.end()
        return None, "the kernel's reader showed no prompt"
    side.type(typed)
    side.read(lambda: side.status is not None)
    finished = side.status is not None
    side.end()
    return side.output, None if finished else "the kernel's reader did not end"


def program_side(program, stty, typed, answer):
    argv = ["/bin/sh", "-c", '[ $# -eq 0 ] || stty "$@" && exec "$0"', program] + stty
    side = Pty(argv, environment())
    try:
        if not side.shows(b"\x1b[?2004h") or not side.in_key_mode() or not side.reading():
            return side.output, "the program took no key mode, or reads no key"
        side.type(typed)
        if not side.read(lambda: answer in side.output):
            return side.output, "the program did not give the kernel's answer"
        # The screen as the answer left it: the key that ends the run may
        # be echoed by the terminal once the program has put it back.
        screen = side.output[:side.output.find(answer) + len(answer)]
        side.type(b"q")
        side.read(lambda: side.status is not None)
        if side.status is None or not os.WIFEXITED(side.status) or os.WEXITSTATUS(side.status) != 0:
            return side.output, f"the program did not end with status 0 ({side.status})"
        return screen, None
    finally:
        side.end()


def prompt_of(program):
    """The program's prompt: what it writes before any answer, in UTF-8."""
    outputs = [subprocess.run([program], input=word, stdout=subprocess.PIPE, start_new_session=True,
                              check=True).stdout.decode("cp866") for word in (b"STL\n", b"\n")]
    common = os.path.commonprefix(outputs)
    return encoded(common)


def differs(program, prompt, case):
    """Why the case's two sides differ, or None."""
    to_program, to_kernel = as_typed(case)
    kernel_output, failure = kernel_side(program, prompt, case.stty, to_kernel)
    if failure:
        return failure
    answer = kernel_answer(kernel_output, prompt)
    program_output, failure = program_side(program, case.stty, to_program, answer)
    if failure:
        return f"{failure}\n  kernel:  {kernel_output!r}\n  program: {program_output!r}"
    if CHARSET == "utf-8" and encoded(WIDE) in to_program:
        return None  # MEANT["wide"]
    kernel_screen, program_screen = screen_of(kernel_output), screen_of(program_output)
    if kernel_screen != program_screen:
        return ("the screens differ\n" + side_by_side(kernel_screen, program_screen) +
                f"\n  kernel:  {kernel_output!r}\n  program: {program_output!r}")
    return None


def kernel_answer(output, prompt):
    """The program's answer that the kernel's reader wrote last: a definition
    (after its label) or the not-found message."""
    for label in (encoded("Определение: "), encoded("Такого слова")):
        at = output.rfind(label)
        if at >= 0:
            return output[at:]
    return output[-20:]


def side_by_side(kernel, program):
    lines = [f"  {'kernel':<40} | program"]
    (kernel_rows, kernel_cursor), (program_rows, program_cursor) = kernel, program
    for row in range(ROWS):
        if kernel_rows[row].strip() or program_rows[row].strip():
            mark = " " if kernel_rows[row] == program_rows[row] else "*"
            lines.append(f"{mark} {kernel_rows[row].rstrip():<40} | {program_rows[row].rstrip()}")
    lines.append(f"  cursor {kernel_cursor} | {program_cursor}")
    return "\n".join(lines)


def shortest(program, prompt, case, seconds):
    """The case with as few keys as still fail it, as far as the cutting
    gets in that many seconds (a program that hangs makes each try slow),
    and whether it got to the end."""
    deadline = time.monotonic() + seconds
    keys = case.keys[:]
    cut = True
    while cut and time.monotonic() < deadline:
        cut = False
        for i in range(len(keys) - 2):  # the line's end stays
            if time.monotonic() >= deadline:
                break
            shorter = Case(case.stty, keys[:i] + keys[i + 1:])
            if differs(program, prompt, shorter):
                keys = shorter.keys
                cut = True
                break
    stty = case.stty[:]
    for setting in SETTINGS:
        if time.monotonic() < deadline and all(s in stty for s in setting):
            fewer = [s for s in stty if s not in setting]
            if differs(program, prompt, Case(fewer, keys)):
                stty = fewer
    return Case(stty, keys), time.monotonic() < deadline


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--cases", type=int, default=500)
    parser.add_argument("--stty", help="one case: its settings")
    parser.add_argument("--keys", help="one case: what is typed, in hex")
    parser.add_argument("--failures", type=int, default=3, help="stop after this many failing cases")
    parser.add_argument("--cut-seconds", type=float, default=600, help="the longest a failing case is cut for")
    parser.add_argument("--charset", choices=["utf-8", "koi8-r"], default="utf-8", help="the terminal's")
    options = parser.parse_args()
    global CHARSET
    CHARSET = options.charset.replace("koi8-r", "koi8_r")
    program = os.path.abspath(options.program)
    prompt = prompt_of(program)

    if options.keys is not None:
        cases = [Case((options.stty or "").split(), [bytes([b]) for b in bytes.fromhex(options.keys)])]
    else:
        rng = random.Random(options.seed)
        cases = [generate(rng) for _ in range(options.cases)]

    failures = 0
    for number, case in enumerate(cases):
        why = differs(program, prompt, case)
        if why is None:
            continue
        failures += 1
        print(f"case {number} of seed {options.seed}: {why.splitlines()[0]}\n  {case.describe()}")
        small, whole = shortest(program, prompt, case, options.cut_seconds) if options.keys is None else (case, True)
        label = "shortest" if whole else f"shortest in {options.cut_seconds:g} s"
        print(f"{label}: {small.describe()}\n{differs(program, prompt, small) or ''}\n")
        if failures >= options.failures:
            break
    print(f"{len(cases) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
