"""Functions passed to a function that calls them, with and without the variables around them."""
import sys

n = int(sys.argv[1])


def fold(count, start, function):
    for i in range(count):
        start = function(start, i)
    return start


def run(count):
    weights = [(i % 10) * 0.25 for i in range(count)]
    total = fold(count, 0.0, lambda total, i: total + weights[i])
    evens = fold(count, 0, lambda found, i: found + 1 if i % 2 == 0 else found)
    print(total, evens)


run(n)
