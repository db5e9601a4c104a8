-- Integer arithmetic and a branch at top level: the steps of the Collatz sequences below n.
local n = math.tointeger(arg[1])

local steps = 0
for start = 1, n - 1 do
    local x = start
    while x ~= 1 do
        x = x % 2 == 0 and x // 2 or 3 * x + 1
        steps = steps + 1
    end
end
print(steps)
