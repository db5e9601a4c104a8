"""Making and dropping a small object in every turn of a loop: two instance variables and two methods."""
import sys

n = int(sys.argv[1])


class Pair:
    def __init__(self, first, second):
        self.first = first
        self.second = second

    def sum(self):
        return self.first + self.second

    def product(self):
        return self.first * self.second


def run(count):
    total = 0
    for i in range(count):
        pair = Pair(i, i % 100)
        total += pair.sum() + pair.product() % 7
    return total


print(run(n))
