"""Making closures and calling them."""
import sys

n = int(sys.argv[1])


def accumulator(total):
    def add(amount):
        nonlocal total
        total += amount
        return total

    return add


def run(count):
    result = 0
    for i in range(count):
        add = accumulator(i)
        add(1)
        add(2)
        result += add(3)
    return result


print(run(n))
