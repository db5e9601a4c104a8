-- Calls with default and named arguments.
local n = math.tointeger(arg[1])

local function affine(x, scale, named)
    local offset = named and named.offset or 0
    local modulus = named and named.modulus or 1009
    return (x * (scale or 2) + offset) % modulus
end
local sum = 0
for i = 0, n - 1 do
    sum = sum + affine(i) + affine(i, 3, {offset = 7}) + affine(sum, nil, {modulus = 13, offset = i})
end
print(sum)
