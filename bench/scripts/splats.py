"""Calls with splats: a rest parameter gathers the arguments, and a list spreads into them."""
import sys

n = int(sys.argv[1])


def total(first, *rest, scale=1):
    for value in rest:
        first += value
    return first * scale


def forward(*values):
    return total(*values)


def run(count):
    result = 0
    for i in range(count):
        values = [i % 7, i % 3, 1]
        result += total(*values) + total(i, *values, scale=2) + forward(i, *values)
    return result


print(run(n))
