"""Recursive calls: the n-th Fibonacci number."""
import sys

n = int(sys.argv[1])


def fib(k):
    if k < 2:
        return k
    return fib(k - 1) + fib(k - 2)


print(fib(n))
