"""Exact arithmetic beyond 64 bits: the first n digits of pi by a spigot, then 500 n steps of a generator."""
import sys

n = int(sys.argv[1])


def sum_of_digits(count):
    q, r, t, k, digit, l = 1, 0, 1, 1, 3, 3
    total = 0
    while count > 0:
        if 4 * q + r - t < digit * t:
            total += digit
            count -= 1
            q, r, digit = 10 * q, 10 * (r - digit * t), 10 * (3 * q + r) // t - 10 * digit
        else:
            digit = (q * (7 * k + 2) + r * l) // (t * l)
            q, r, t, l, k = q * k, (2 * q + r) * l, t * l, l + 2, k + 1
    return total


def generate(count):
    modulus = 2**521 - 1
    state = 3**200
    for i in range(count):
        state = (state * 6364136223846793005 + i) % modulus
    return state


print(sum_of_digits(n), generate(500 * n))
