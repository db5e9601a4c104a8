"""Method calls and instance variables through a chain of classes."""
import sys

n = int(sys.argv[1])


class Counter:
    def __init__(self):
        self._count = 0

    def add(self, amount):
        self._count += amount
        return self

    def count(self):
        return self._count


class Stepper(Counter):
    def step(self):
        return self.add(1)


class Meter(Stepper):
    def __init__(self):
        super().__init__()
        self.calls = 0

    def add(self, amount):
        self.calls += 1
        return super().add(amount * 2)


def run(count):
    meter = Meter()
    for _ in range(count):
        meter.step().add(meter.count() % 3)
    print(meter.count(), meter.calls)


run(n)
