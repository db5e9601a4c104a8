"""Raising an exception in a call and rescuing it."""
import sys

n = int(sys.argv[1])


def check(value):
    if value % 2 == 1:
        raise ValueError("odd")
    return value


def run(count):
    rescued = 0
    for i in range(count):
        try:
            check(i)
        except ValueError:
            rescued += 1
    return rescued


print(run(n))
