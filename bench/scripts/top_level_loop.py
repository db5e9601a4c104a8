"""Integer arithmetic and a branch at top level: the steps of the Collatz sequences below n."""
import sys

n = int(sys.argv[1])

steps = 0
for x in range(1, n):
    while x != 1:
        x = x // 2 if x % 2 == 0 else 3 * x + 1
        steps += 1
print(steps)
