"""A float kernel: a star and four planets under gravity, stepped n times: the energy before and after."""
import math
import sys

n = int(sys.argv[1])


class System:
    def __init__(self):
        self.mass = [1.0, 0.001, 0.0005, 0.002, 0.0001]
        self.x = [0.0, 1.0, 0.0, -2.5, 0.0]
        self.y = [0.0, 0.0, 1.6, 0.0, -4.0]
        self.z = [0.0, 0.01, -0.02, 0.03, 0.1]
        self.vx = [0.0, 0.0, -0.79, 0.0, 0.5]
        self.vy = [0.0, 1.0, 0.0, -0.63, 0.0]
        self.vz = [0.0, 0.001, 0.002, -0.003, 0.01]
        px = py = pz = 0.0
        for i in range(1, len(self.mass)):
            px += self.vx[i] * self.mass[i]
            py += self.vy[i] * self.mass[i]
            pz += self.vz[i] * self.mass[i]
        self.vx[0] = -px / self.mass[0]
        self.vy[0] = -py / self.mass[0]
        self.vz[0] = -pz / self.mass[0]

    def advance(self, dt):
        mass, x, y, z, vx, vy, vz = self.mass, self.x, self.y, self.z, self.vx, self.vy, self.vz
        count = len(mass)
        for i in range(count):
            for j in range(i + 1, count):
                dx = x[i] - x[j]
                dy = y[i] - y[j]
                dz = z[i] - z[j]
                distance2 = dx * dx + dy * dy + dz * dz
                magnitude = dt / (distance2 * math.sqrt(distance2))
                vx[i] -= dx * mass[j] * magnitude
                vy[i] -= dy * mass[j] * magnitude
                vz[i] -= dz * mass[j] * magnitude
                vx[j] += dx * mass[i] * magnitude
                vy[j] += dy * mass[i] * magnitude
                vz[j] += dz * mass[i] * magnitude
        for i in range(count):
            x[i] += dt * vx[i]
            y[i] += dt * vy[i]
            z[i] += dt * vz[i]

    def energy(self):
        mass, x, y, z, vx, vy, vz = self.mass, self.x, self.y, self.z, self.vx, self.vy, self.vz
        e = 0.0
        for i in range(len(mass)):
            e += 0.5 * mass[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i])
            for j in range(i + 1, len(mass)):
                dx = x[i] - x[j]
                dy = y[i] - y[j]
                dz = z[i] - z[j]
                e -= mass[i] * mass[j] / math.sqrt(dx * dx + dy * dy + dz * dz)
        return e


system = System()
before = system.energy()
for _ in range(n):
    system.advance(0.001)
print(f"{before:.15g} {system.energy():.15g}")
