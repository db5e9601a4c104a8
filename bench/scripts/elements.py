"""Loops over the elements of a matrix and of vectors: 20 steps of the power method."""
import sys

n = int(sys.argv[1])


def power_method(size):
    matrix = [[1.0 / (i + j + 1) for j in range(size)] for i in range(size)]
    x = [1.0] * size
    for _ in range(20):
        y = [0.0] * size
        for i in range(size):
            row = matrix[i]
            for j in range(size):
                y[i] += row[j] * x[j]
        x = y
    return x[0]


print(f"{power_method(n):.15g}")
