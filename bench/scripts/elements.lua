-- Loops over the elements of a matrix and of vectors: 20 steps of the power method.
local n = math.tointeger(arg[1])

local matrix, x = {}, {}
for i = 1, n do
    x[i], matrix[i] = 1.0, {}
    for j = 1, n do matrix[i][j] = 1.0 / (i + j - 1) end
end
for _ = 1, 20 do
    local y = {}
    for i = 1, n do
        local row = matrix[i]
        y[i] = 0.0
        for j = 1, n do y[i] = y[i] + row[j] * x[j] end
    end
    x = y
end
print(string.format("%.15g", x[1]))
