"""Short strings made and dropped: the length of "row " + str(i) + ";" for each i."""
import sys

n = int(sys.argv[1])


def run(count):
    return sum(len(f"row {i};") for i in range(count))


print(run(n))
