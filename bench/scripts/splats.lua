-- Calls with splats: varargs gather the arguments, and a table spreads into them.
local n = math.tointeger(arg[1])

local function total(first, ...)
    for _, value in ipairs({...}) do first = first + value end
    return first
end
local function scaled(scale, ...)
    return total(...) * scale
end
local function forward(...)
    return total(...)
end
local sum = 0
for i = 0, n - 1 do
    local values = {i % 7, i % 3, 1}
    sum = sum + total(table.unpack(values)) + scaled(2, i, table.unpack(values))
        + forward(i, table.unpack(values))
end
print(sum)
