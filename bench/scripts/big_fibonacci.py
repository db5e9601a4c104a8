"""Exact sums that grow past 64 bits: the Fibonacci numbers up to the n-th, and residues of them."""
import sys

n = int(sys.argv[1])


def run(count):
    modulus = 1000000007
    a, b = 0, 1
    residues = 0
    for i in range(count):
        a, b = b, a + b
        if i % 100 == 0:
            residues += a % modulus
    print(residues, a % modulus)


run(n)
