"""Calls with default and named arguments."""
import sys

n = int(sys.argv[1])


def affine(x, scale=2, *, offset=0, modulus=1009):
    return (x * scale + offset) % modulus


def run(count):
    total = 0
    for i in range(count):
        total += affine(i) + affine(i, 3, offset=7) + affine(total, modulus=13, offset=i)
    return total


print(run(n))
