"""Running the programs of a comparison, checking that they agree, and printing tables."""

import math
import os
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
PYTHON = "/usr/bin/python3"
LUA = "lua5.4"


@dataclass
class Settings:
    zav: str
    repeats: int
    tiny: bool  # only to see that the answers agree
    only: list

    def wants(self, name):
        return not self.only or any(word in name for word in self.only)


@dataclass
class Run:
    output: str
    seconds: float
    megabytes: float  # the most that was resident


def run(command, directory=None):
    # NumPy is measured on one thread, with the BLAS kernel that it picks by itself.
    environment = {name: value for name, value in os.environ.items() if not name.startswith("OPENBLAS_")}
    environment.update(OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1")
    with tempfile.TemporaryFile("w+") as output, tempfile.NamedTemporaryFile("r") as usage:
        start = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f%M", "-o", usage.name, *map(str, command)],
                                 stdout=output, stdin=subprocess.DEVNULL, cwd=directory, env=environment)
        seconds = time.perf_counter() - start
        output.seek(0)
        if status != 0:
            sys.exit(f"{' '.join(map(str, command))} failed:\n{output.read()}")
        return Run(output.read(), seconds, int(usage.read()) * 1024 / 1e6)


def in_turn(commands, repeats, directory=None):
    """For each command, its runs. They alternate, so that a busy moment hits all alike."""
    return list(zip(*([run(command, directory) for command in commands] for _ in range(repeats))))


def median_seconds(runs):
    return statistics.median(each.seconds for each in runs)


def check_agreement(name, ours, theirs, tolerance=1e-9):
    """Both are lists of numbers as text. Integers must be equal, and other numbers close."""
    def same(a, b):
        return a == b or not (a.isdigit() and b.isdigit()) and math.isclose(float(a), float(b), rel_tol=tolerance)

    if not ours or len(ours) != len(theirs) or not all(map(same, ours, theirs)):
        sys.exit(f"{name}: Zav answers {ours}, but its peer {theirs}")


def print_row(*cells):
    print("| " + " | ".join(cells) + " |", flush=True)


def print_heading(*titles):
    print()
    print_row(*titles)
    print_row("---", *["---:"] * (len(titles) - 1))
