"""Sorting with a comparison written in the script: pseudo-random integers through a comparison function."""
import sys
from functools import cmp_to_key

n = int(sys.argv[1])


def compare(a, b):
    """By the last three digits, and the larger number first among equals."""
    if a % 1000 != b % 1000:
        return a % 1000 - b % 1000
    return b - a


def run(count):
    items = []
    state = 42
    for _ in range(count):
        state = (state * 1103515245 + 12345) % 2147483648
        items.append(state // 65536)
    items.sort(key=cmp_to_key(compare))
    checksum = 0
    for item in items:
        checksum = (checksum * 31 + item) % 1000000007
    return checksum


print(run(n))
