"""Small global functions called from other functions, as helpers are."""
import sys

n = int(sys.argv[1])


def square(x):
    return x * x


def clamp(x, low, high):
    if x < low:
        return low
    if x > high:
        return high
    return x


def mix(hash_value, value):
    return (hash_value * 31 + value) % 1000003


def score(i):
    return clamp(square(i % 1000) - 250000, 0, 500000) + square(i % 10)


def run(count):
    hash_value = 0
    for i in range(count):
        hash_value = mix(hash_value, score(i))
    return hash_value


print(run(n))
