#!/usr/bin/python3
"""Compares Zav with Python, NumPy and Lua, checks that the answers agree and prints the tables."""

import argparse
import sys
from pathlib import Path

sys.dont_write_bytecode = True

import compare_arrays
import compare_scripts
import growth
from harness import HERE, Settings


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("only", nargs="*", help="parts of the names of scripts, or numpy, or growth")
    parser.add_argument("--zav", type=Path, default=HERE.parent / "build/release/bin/zav")
    parser.add_argument("--repeats", type=int, default=5, help="runs of each program; the median counts")
    parser.add_argument("--tiny", action="store_true", help="run once at a tiny size; the times mean nothing")
    options = parser.parse_args()

    settings = Settings(str(options.zav.resolve()), 1 if options.tiny else options.repeats, options.tiny, options.only)
    compare_scripts.compare(settings)
    compare_arrays.compare(settings)
    growth.measure(settings)


if __name__ == "__main__":
    main()
