-- Making closures and calling them.
local n = math.tointeger(arg[1])

local function accumulator(total)
    return function(amount)
        total = total + amount
        return total
    end
end
local sum = 0
for i = 0, n - 1 do
    local add = accumulator(i)
    add(1)
    add(2)
    sum = sum + add(3)
end
print(sum)
