"""Recursive calls with three arguments: Takeuchi's tak(n, 2n / 3, n / 3), at full size tak(26, 17, 8)."""
import sys

n = int(sys.argv[1])


def tak(x, y, z):
    if y >= x:
        return z
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))


print(tak(n, n * 2 // 3, n // 3))
