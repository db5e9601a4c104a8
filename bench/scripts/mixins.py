"""Method calls on shapes of four classes: through a chain of classes, to super and into a mixin."""
import sys

n = int(sys.argv[1])


class Weighing:
    def weight(self):
        return self.area() * self.density + self.corners()


class Shape(Weighing):
    def __init__(self, size, density):
        self.size = size
        self.density = density

    def corners(self):
        return 0


class Square(Shape):
    def area(self):
        return self.size * self.size

    def corners(self):
        return 4


class Rectangle(Square):
    def __init__(self, size, width, density):
        super().__init__(size, density)
        self.width = width

    def area(self):
        return self.size * self.width


class Cube(Square):
    def area(self):
        return 6 * super().area()

    def corners(self):
        return 2 * super().corners()


class Triangle(Shape):
    def area(self):
        return self.size * self.size // 2

    def corners(self):
        return 3


def run(count):
    shapes = [Square(3, 2), Rectangle(4, 5, 1), Cube(2, 3), Triangle(5, 4)]
    total = 0
    for i in range(count):
        shape = shapes[i % 4]
        total += shape.weight() + shape.corners()
    return total


print(run(n))
