#!/usr/bin/env python3
"""Runs a script through zav and compares what it prints with what its comments expect.

    run.py ZAV SCRIPT...

Every .zav file below tests/scripts is one test, except those in folders named "support", which hold
what tests import or start. A script runs with --keep-going in an empty scratch directory. Its standard
output must be exactly the lines that its comments list, in their order:

    print(1 + 2)    // expect: 3
    print("")       // expect:
    1 / 0           // raises ZeroDivisionError: Division by zero.

  // expect: TEXT       one line. Blanks at the ends of lines are not compared; write `\\s` for one that
                        matters.
  // raises CLASS: TEXT an uncaught exception whose text starts so; its backtrace is passed over. Where
                        the message has several lines, each further one needs an expectation of its own.
  // stderr: TEXT       a line of standard error. Without any, standard error must stay empty.
  // skip: lines        any number of output lines, up to the first that meets the next expectation.

In all texts `...` stands for any run of characters, such as an address. A comment may stand on a line
of its own, and one line may hold several: `f()  // expect: 1  // expect: 2`.

These say how the script is run. In them {dir} is the script's folder and {build} the build tree.

  // options: --results -I {dir}/support    for zav, behind --keep-going
  // arguments: a "b c"                     for the script
  // env: NAME=VALUE                        $OTHER is expanded in the value
  // status: 1                              the exit status, if it is not 0
  // timing: fini                           the order of the output shows when a `fini` runs

A zav that sweeps around every node runs each `fini` as early as it can. For that build
ZAV_SWEEP_EVERYWHERE is set, and a script that depends on the timing may print in any order.
"""

import os
import re
import resource
import shlex
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

TIME_LIMIT = 120  # seconds
SWEEPS_EVERYWHERE = "ZAV_SWEEP_EVERYWHERE" in os.environ
DIRECTIVE = re.compile(r"// (?:(expect|stderr|skip|options|arguments|env|status|timing): ?|(raises) (?=[A-Z]))")
BACKTRACE_ENTRY = re.compile(r".*:\d+:\d+-\d+: '.*'")


@dataclass
class Expectation:
    line_number: int
    kind: str
    text: str

    def matches(self, line):
        pattern = ".*".join(re.escape(piece.replace(r"\s", " ")) for piece in self.text.split("..."))
        ending = ".*" if self.kind == "raises" else " *"
        if self.text.endswith(r"\s"):
            ending = ""
        return re.fullmatch(pattern + ending, line) is not None


@dataclass
class Test:
    output: list = field(default_factory=list)
    errors: list = field(default_factory=list)
    options: list = field(default_factory=list)
    arguments: list = field(default_factory=list)
    environment: dict = field(default_factory=lambda: dict(os.environ))
    status: int = 0
    any_order: bool = False


def lines_of(data):
    lines = data.decode(errors="backslashreplace").split("\n")
    return lines if lines[-1] else lines[:-1]


def directives_of(script):
    for number, line in enumerate(lines_of(script.read_bytes()), 1):
        pieces = DIRECTIVE.split(line)
        for kind, raises, text in zip(pieces[1::3], pieces[2::3], pieces[3::3]):
            yield number, kind or raises, text.rstrip()


def read_test(script, build):
    def located(text):
        return text.replace("{dir}", str(script.parent)).replace("{build}", str(build))

    test = Test()
    for number, kind, text in directives_of(script):
        if kind in ("options", "arguments"):
            getattr(test, kind).extend(map(located, shlex.split(text)))
        elif kind == "env":
            name, value = text.split("=", 1)
            test.environment[name] = located(os.path.expandvars(value))
        elif kind == "status":
            test.status = int(text)
        elif kind == "timing":
            test.any_order = SWEEPS_EVERYWHERE
        else:
            (test.errors if kind == "stderr" else test.output).append(Expectation(number, kind, text))
    return test


def behind_backtrace(lines, position):
    if lines[position:position + 1] == ["Backtrace:"]:
        position += 1
        while position < len(lines) and BACKTRACE_ENTRY.fullmatch(lines[position]):
            position += 1
    return position


def differences(expectations, lines, stream):
    """Yields (line number in the script, complaint) for each line that is not as expected."""
    position = 0
    skipping = raised = False
    for expected in expectations:
        if expected.kind == "skip":
            skipping = True
            continue
        while skipping and position < len(lines) and not expected.matches(lines[position]):
            position += 1
        skipping = False
        if position == len(lines):
            yield expected.line_number, f"expected {expected.text!r}, but {stream} has ended"
            return
        if not expected.matches(lines[position]):
            yield expected.line_number, f"expected {expected.text!r}, got {lines[position]!r}"
        position += 1
        raised = raised or expected.kind == "raises"
        if raised:
            position = behind_backtrace(lines, position)
    if not skipping:
        for line in lines[position:]:
            yield 0, f"unexpected on {stream}: {line!r}"


def in_expected_order(expectations, lines):
    """The same lines, with the first match for each expectation in its place."""
    rest = [line for line in lines if line != "Backtrace:" and not BACKTRACE_ENTRY.fullmatch(line)]
    ordered = []
    for expected in expectations:
        ordered += [rest.pop(i) for i in [i for i, line in enumerate(rest) if expected.matches(line)][:1]]
    return ordered + rest


def check(zav, script):
    test = read_test(script, zav.parent.parent)
    if not test.output and not test.errors:
        return [(0, "the script expects nothing")]
    command = [zav, "--keep-going", *test.options, script, *test.arguments]
    with tempfile.TemporaryDirectory(prefix="zav-test-") as scratch:
        try:
            run = subprocess.run(command, cwd=scratch, env=test.environment, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=TIME_LIMIT)
        except subprocess.TimeoutExpired:
            return [(0, f"still running after {TIME_LIMIT} seconds")]
    output = in_expected_order(test.output, lines_of(run.stdout)) if test.any_order else lines_of(run.stdout)
    complaints = [*differences(test.output, output, "standard output"),
                  *differences(test.errors, lines_of(run.stderr), "standard error")]
    if run.returncode != test.status:
        complaints.append((0, f"exit status {run.returncode}, expected {test.status}"))
    return complaints


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    zav = Path(sys.argv[1]).resolve()
    if b"__asan_init" in zav.read_bytes():  # its frames are several times as large
        resource.setrlimit(resource.RLIMIT_STACK, (32 << 20, resource.getrlimit(resource.RLIMIT_STACK)[1]))
    failed = False
    for name in sys.argv[2:]:
        for number, complaint in check(zav, Path(name).resolve()):
            print(f"{name}:{number}: {complaint}" if number else f"{name}: {complaint}")
            failed = True
    sys.exit(failed)


if __name__ == "__main__":
    main()
