-- A float kernel: the spectral norm of an infinite matrix, cut to n x n, by ten steps of the power method.
local n = math.tointeger(arg[1])

local function entry(i, j)
    return 1.0 / ((i + j) * (i + j + 1) // 2 + i + 1)
end
local function times(v, size)
    local result = {}
    for i = 0, size - 1 do
        local sum = 0.0
        for j = 0, size - 1 do sum = sum + entry(i, j) * v[j] end
        result[i] = sum
    end
    return result
end
local function times_transposed(v, size)
    local result = {}
    for i = 0, size - 1 do
        local sum = 0.0
        for j = 0, size - 1 do sum = sum + entry(j, i) * v[j] end
        result[i] = sum
    end
    return result
end

local u = {}
for i = 0, n - 1 do u[i] = 1.0 end
local v = u
for _ = 1, 10 do
    v = times_transposed(times(u, n), n)
    u = times_transposed(times(v, n), n)
end
local uv, vv = 0.0, 0.0
for i = 0, n - 1 do
    uv = uv + u[i] * v[i]
    vv = vv + v[i] * v[i]
end
print(string.format("%.15g", math.sqrt(uv / vv)))
