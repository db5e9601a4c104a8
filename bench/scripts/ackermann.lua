-- Deep recursion with a call in an argument: Ackermann's function A(3, n), a few thousand calls deep.
local n = math.tointeger(arg[1])

local function ackermann(m, n)
    if m == 0 then return n + 1 end
    if n == 0 then return ackermann(m - 1, 1) end
    return ackermann(m - 1, ackermann(m, n - 1))
end
print(ackermann(3, n))
