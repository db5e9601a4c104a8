"""An integer kernel: the primes below n by trial division, folded into a 32-bit xorshift hash."""
import sys

n = int(sys.argv[1])


def is_prime(k):
    if k < 2:
        return False
    if k % 2 == 0:
        return k == 2
    d = 3
    while d * d <= k:
        if k % d == 0:
            return False
        d += 2
    return True


def mix(hash_value, value):
    hash_value ^= value
    hash_value ^= (hash_value << 13) & 0xFFFFFFFF
    hash_value ^= hash_value >> 17
    return hash_value ^ ((hash_value << 5) & 0xFFFFFFFF)


def run(limit):
    hash_value = 2463534242
    count = 0
    for k in range(limit):
        if is_prime(k):
            hash_value = mix(hash_value, k)
            count += 1
    print(count, hash_value)


run(n)
