"""Reading and writing instance variables: walkers that move, count their steps and keep their record."""
import sys

n = int(sys.argv[1])


class Walker:
    def __init__(self, stride):
        self.stride = stride
        self.position = 0
        self.steps = 0
        self.best = 0

    def advance(self, turn):
        self.steps += 1
        if turn % 3 == 0:
            self.position -= self.stride
        else:
            self.position += self.stride
        if self.position > self.best:
            self.best = self.position
        return self.position

    def meet(self, other):
        if other.position > self.position:
            self.position = other.position


def run(count):
    fast = Walker(3)
    slow = Walker(2)
    for i in range(count):
        fast.advance(i)
        slow.advance(i * 7 + 1)
        if i % 1000 == 0:
            slow.meet(fast)
    print(fast.position, fast.best, slow.position, slow.best)


run(n)
