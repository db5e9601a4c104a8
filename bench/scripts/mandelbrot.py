"""A float kernel: the points of an n x n grid that stay in the Mandelbrot set for 50 iterations."""
import sys

n = int(sys.argv[1])


def inside(size):
    count = 0
    for y in range(size):
        ci = 2.0 * y / size - 1.0
        for x in range(size):
            cr = 2.0 * x / size - 1.5
            zr = zi = 0.0
            k = 0
            while k < 50 and zr * zr + zi * zi <= 4.0:
                zr, zi = zr * zr - zi * zi + cr, 2.0 * zr * zi + ci
                k += 1
            if k == 50:
                count += 1
    return count


print(inside(n))
