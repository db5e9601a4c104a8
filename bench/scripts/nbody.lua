-- A float kernel: a star and four planets under gravity, stepped n times: the energy before and after.
local n = math.tointeger(arg[1])
local sqrt = math.sqrt

local mass = {1.0, 0.001, 0.0005, 0.002, 0.0001}
local x = {0.0, 1.0, 0.0, -2.5, 0.0}
local y = {0.0, 0.0, 1.6, 0.0, -4.0}
local z = {0.0, 0.01, -0.02, 0.03, 0.1}
local vx = {0.0, 0.0, -0.79, 0.0, 0.5}
local vy = {0.0, 1.0, 0.0, -0.63, 0.0}
local vz = {0.0, 0.001, 0.002, -0.003, 0.01}
local count = #mass

local function offset_momentum()
    local px, py, pz = 0.0, 0.0, 0.0
    for i = 2, count do
        px = px + vx[i] * mass[i]
        py = py + vy[i] * mass[i]
        pz = pz + vz[i] * mass[i]
    end
    vx[1], vy[1], vz[1] = -px / mass[1], -py / mass[1], -pz / mass[1]
end

local function advance(dt)
    for i = 1, count do
        for j = i + 1, count do
            local dx, dy, dz = x[i] - x[j], y[i] - y[j], z[i] - z[j]
            local distance2 = dx * dx + dy * dy + dz * dz
            local magnitude = dt / (distance2 * sqrt(distance2))
            vx[i] = vx[i] - dx * mass[j] * magnitude
            vy[i] = vy[i] - dy * mass[j] * magnitude
            vz[i] = vz[i] - dz * mass[j] * magnitude
            vx[j] = vx[j] + dx * mass[i] * magnitude
            vy[j] = vy[j] + dy * mass[i] * magnitude
            vz[j] = vz[j] + dz * mass[i] * magnitude
        end
    end
    for i = 1, count do
        x[i] = x[i] + dt * vx[i]
        y[i] = y[i] + dt * vy[i]
        z[i] = z[i] + dt * vz[i]
    end
end

local function energy()
    local e = 0.0
    for i = 1, count do
        e = e + 0.5 * mass[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i])
        for j = i + 1, count do
            local dx, dy, dz = x[i] - x[j], y[i] - y[j], z[i] - z[j]
            e = e - mass[i] * mass[j] / sqrt(dx * dx + dy * dy + dz * dz)
        end
    end
    return e
end

offset_momentum()
local before = energy()
for _ = 1, n do advance(0.001) end
print(string.format("%.15g %.15g", before, energy()))
