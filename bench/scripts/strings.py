"""Building a long text from short ones."""
import sys

n = int(sys.argv[1])


def report(count):
    pieces = []
    for i in range(count):
        pieces.append("item " + str(i) + ", ")
    return "".join(pieces)


print(len(report(n)))
