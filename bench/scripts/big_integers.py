"""Exact arithmetic beyond 64 bits: a generator modulo a 521-bit prime, then a factorial."""
import sys

n = int(sys.argv[1])


def run(count):
    modulus = 2**521 - 1
    state = 3**200
    for i in range(count):
        state = (state * 6364136223846793005 + i) % modulus
    factorial = 1
    for i in range(2, count // 100):
        factorial *= i
    return (state + factorial) % 1000000007


print(run(n))
