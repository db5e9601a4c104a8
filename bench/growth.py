"""How time and memory grow with the size of a job, and what an empty run costs."""

import tempfile
from pathlib import Path

from harness import PYTHON, in_turn, median_seconds, print_heading, print_row


def repeat(count, statement):
    return f"i = 0\nwhile i < {count}\n    {statement}\n    i += 1\nend\n"


def filled_array(count, element):
    return "kept = []\n" + repeat(count, f"kept << {element}")


def scripts_by_size(n):
    return {
        "Array elements": filled_array(n, "i"),
        "variables": "".join(f"v{i} = {i}\n" for i in range(n // 20)),
        "string appends": 'text = ""\n' + repeat(n, 'text << "abc"'),
        "script lines": "x = 0\n" + "x = x + 1\n" * (n // 10),
    }


def measure(settings):
    if not settings.wants("growth"):
        return
    million = 1000 if settings.tiny else 1_000_000
    with tempfile.TemporaryDirectory() as directory:
        def runs_of(*texts):
            paths = [Path(directory, f"{i}.zav") for i in range(len(texts))]
            for path, text in zip(paths, texts):
                path.write_text(text)
            return in_turn([[settings.zav, path] for path in paths], settings.repeats)

        def seconds(*texts):
            return map(median_seconds, runs_of(*texts))

        print_heading("growth", "measured")
        heap = filled_array(million, "Object.new()")
        # An Array that holds an object leaves garbage for every iteration's sweep; one of numbers, or of
        # Arrays of numbers, would die at once.
        loop = repeat(10 * million, "[Object.new()]")
        empty, alone, only_heap, with_heap = seconds("", loop, heap, heap + loop)
        print_row("loop iteration with a million live objects / with none",
                  f"{(with_heap - only_heap) / (alone - empty):.2f}")

        small, large = scripts_by_size(million), scripts_by_size(10 * million)
        for name in small:
            few, many = seconds(small[name], large[name])
            print_row(f"ten times the {name}", f"{(many - empty) / (few - empty):.1f} x the time")

        fib = "func fib(k)\n    k < 2 ? k : fib(k - 1) + fib(k - 2)\nend\n"
        jobs = {
            "100 million iterations": repeat(100 * million, "x = i * 0.5"),
            "fib(32)": fib + f"fib({10 if settings.tiny else 32})\n",
            "a million Integers in an Array": filled_array(million, "i"),
        }
        baseline, *memories = (runs[0].megabytes for runs in runs_of("", *jobs.values()))
        for name, megabytes in zip(jobs, memories):
            print_row(f"memory beyond an empty run: {name}", f"{megabytes - baseline:.1f} MB")

        starts = in_turn([[settings.zav, "/dev/null"], [PYTHON, "-c", "pass"]], 5 * settings.repeats)
        print_row("empty run: zav, python3", ", ".join(f"{median_seconds(runs) * 1000:.1f} ms" for runs in starts))
