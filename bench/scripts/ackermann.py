"""Deep recursion with a call in an argument: Ackermann's function A(3, n), a few thousand calls deep."""
import sys

n = int(sys.argv[1])
sys.setrecursionlimit(100_000)


def ackermann(m, n):
    if m == 0:
        return n + 1
    if n == 0:
        return ackermann(m - 1, 1)
    return ackermann(m - 1, ackermann(m, n - 1))


print(ackermann(3, n))
