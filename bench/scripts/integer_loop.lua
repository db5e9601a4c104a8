-- Integer arithmetic in a loop inside a function.
local n = math.tointeger(arg[1])

local function checksum(count)
    local sum = 0
    for i = 0, count - 1 do
        sum = (sum + i * i % 7 + (i & 3)) % 1000003
    end
    return sum
end
print(checksum(n))
