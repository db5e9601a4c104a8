"""A float kernel: the spectral norm of an infinite matrix, cut to n x n, by ten steps of the power method."""
import math
import sys

n = int(sys.argv[1])


def entry(i, j):
    return 1.0 / ((i + j) * (i + j + 1) // 2 + i + 1)


def times(v):
    result = []
    for i in range(len(v)):
        total = 0.0
        for j, vj in enumerate(v):
            total += entry(i, j) * vj
        result.append(total)
    return result


def times_transposed(v):
    result = []
    for i in range(len(v)):
        total = 0.0
        for j, vj in enumerate(v):
            total += entry(j, i) * vj
        result.append(total)
    return result


def spectral_norm(size):
    u = [1.0] * size
    v = u
    for _ in range(10):
        v = times_transposed(times(u))
        u = times_transposed(times(v))
    uv = vv = 0.0
    for ui, vi in zip(u, v):
        uv += ui * vi
        vv += vi * vi
    return math.sqrt(uv / vv)


print(f"{spectral_norm(n):.15g}")
