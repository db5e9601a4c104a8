"""Integer arithmetic in a loop inside a function."""
import sys

n = int(sys.argv[1])


def checksum(count):
    total = 0
    for i in range(count):
        total = (total + i * i % 7 + (i & 3)) % 1000003
    return total


print(checksum(n))
