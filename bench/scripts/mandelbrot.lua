-- A float kernel: the points of an n x n grid that stay in the Mandelbrot set for 50 iterations.
local n = math.tointeger(arg[1])

local function inside(size)
    local count = 0
    for y = 0, size - 1 do
        local ci = 2.0 * y / size - 1.0
        for x = 0, size - 1 do
            local cr = 2.0 * x / size - 1.5
            local zr, zi, k = 0.0, 0.0, 0
            while k < 50 and zr * zr + zi * zi <= 4.0 do
                zr, zi = zr * zr - zi * zi + cr, 2.0 * zr * zi + ci
                k = k + 1
            end
            if k == 50 then count = count + 1 end
        end
    end
    return count
end
print(inside(n))
