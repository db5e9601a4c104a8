"""Whole programs in Zav, Python and Lua. Each takes its size as its argument and prints its answer."""

from statistics import geometric_mean

from harness import HERE, LUA, PYTHON, check_agreement, in_turn, median_seconds, print_heading, print_row

# name: (size, tiny size)
WORKLOADS = {
    "integer_loop": (10_000_000, 1000),
    "top_level_loop": (60_000, 100),
    "primes": (500_000, 1000),
    "float_math": (4_000_000, 1000),
    "mandelbrot": (400, 20),
    "nbody": (100_000, 100),
    "spectral_norm": (300, 10),
    "recursion": (34, 12),
    "tak": (26, 12),
    "ackermann": (8, 3),
    "global_calls": (2_000_000, 1000),
    "arguments": (2_500_000, 1000),
    "splats": (1_000_000, 1000),
    "methods": (1_500_000, 1000),
    "mixins": (2_000_000, 1000),
    "fields": (3_000_000, 3000),
    "pairs": (2_000_000, 1000),
    "trees": (70, 1),
    "search_tree": (50_000, 300),
    "closures": (1_500_000, 1000),
    "blocks": (3_000_000, 1000),
    "array": (5_000_000, 1000),
    "sort": (200_000, 1000),
    "elements": (700, 10),
    "strings": (4_000_000, 1000),
    "string_rows": (3_000_000, 1000),
    "formatting": (1_000_000, 1000),
    "big_integers": (2000, 30),
    "big_fibonacci": (300_000, 300),
    "exceptions": (3_000_000, 1000),
    "ensure": (2_000_000, 1000),
}


def compare(settings):
    print_heading("script", "Zav, s", "Python, s", "Lua, s", "Zav / Python", "Zav / Lua")
    to_python, to_lua = [], []
    for name, sizes in WORKLOADS.items():
        if not settings.wants(name):
            continue
        files = [(settings.zav, "zav"), (PYTHON, "py"), (LUA, "lua")]  # Lua has no big integers
        commands = [[program, path, sizes[settings.tiny]] for program, extension in files
                    if (path := HERE / "scripts" / f"{name}.{extension}").exists()]
        ours, *peers = in_turn(commands, settings.repeats)
        # The same operations on doubles in the same order give the same doubles, and every script prints its
        # Floats with 15 significant digits, so the answers must agree to the last digit.
        for runs in peers:
            check_agreement(name, ours[0].output.split(), runs[0].output.split(), tolerance=0.0)

        zav, python, *lua = map(median_seconds, (ours, *peers))
        to_python.append(zav / python)
        to_lua.extend(zav / seconds for seconds in lua)
        print_row(name, f"{zav:.3f}", f"{python:.3f}", f"{lua[0]:.3f}" if lua else "", f"{zav / python:.2f}",
                  f"{to_lua[-1]:.2f}" if lua else "")
    if to_lua:
        print_row("geometric mean", "", "", "", f"{geometric_mean(to_python):.2f}", f"{geometric_mean(to_lua):.2f}")
