"""Floats and elementary functions: an integral by the midpoint rule."""
import math
import sys

n = int(sys.argv[1])


def integrate(count):
    step = 10.0 / count
    total = 0.0
    for i in range(count):
        x = (i + 0.5) * step
        total += math.sqrt(x) * math.exp(-x) + math.sin(x) ** 2
    return total * step


print(f"{integrate(n):.15g}")
