"""Exceptions of a script's own classes raised two calls down, caught by an ancestor, with finally, else."""
import sys

n = int(sys.argv[1])


class ParseError(Exception):
    pass


class RangeTooLarge(ParseError):
    pass


def check(value):
    if value % 5 == 0:
        raise RangeTooLarge("too large")
    if value % 3 == 0:
        raise ParseError("odd")
    return value


def parse(value):
    return check(value) * 2


def run(count):
    total = 0
    large = 0
    cleaned = 0
    for i in range(count):
        try:
            total += parse(i)
        except RangeTooLarge:
            large += 1
        except ParseError:
            total -= 1
        else:
            total += 1
        finally:
            cleaned += 1
    print(total, large, cleaned)


run(n)
