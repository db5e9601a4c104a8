"""Building binary trees of objects, walking them and dropping them."""
import sys

n = int(sys.argv[1])


class Tree:
    def __init__(self, depth):
        self.left = Tree(depth - 1) if depth > 0 else None
        self.right = Tree(depth - 1) if depth > 0 else None

    def size(self):
        return 1 + self.left.size() + self.right.size() if self.left else 1


print(sum(Tree(14).size() for _ in range(n)))
