"""Appending to an Array and indexing it: the sieve of Eratosthenes."""
import sys

n = int(sys.argv[1])


def sum_of_primes(limit):
    is_prime = []
    for _ in range(limit):
        is_prime.append(True)
    primes = []
    for i in range(2, limit):
        if is_prime[i]:
            primes.append(i)
            for multiple in range(i * i, limit, i):
                is_prime[multiple] = False
    return sum(primes)


print(sum_of_primes(n))
