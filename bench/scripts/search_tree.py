"""Objects that point to each other: a binary search tree of pseudo-random keys, grown, searched, dropped."""
import sys

n = int(sys.argv[1])


class Node:
    def __init__(self, key):
        self.key = key
        self.left = None
        self.right = None

    def insert(self, key):
        if key < self.key:
            if self.left:
                self.left.insert(key)
            else:
                self.left = Node(key)
        elif key > self.key:
            if self.right:
                self.right.insert(key)
            else:
                self.right = Node(key)

    def depth_of(self, key):
        if key == self.key:
            return 1
        below = self.left if key < self.key else self.right
        return 1 + below.depth_of(key) if below else 0


def run(count):
    found = 0
    for round_number in range(4):
        state = round_number + 1
        root = Node(500000)
        for _ in range(count):
            state = (state * 1103515245 + 12345) % 2147483648
            root.insert(state % 1000000)
        for i in range(count):
            found += root.depth_of(i * 7 % 1000000)
    return found


print(run(n))
