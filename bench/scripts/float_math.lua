-- Floats and elementary functions: an integral by the midpoint rule.
local n = math.tointeger(arg[1])

local function integrate(count)
    local step = 10.0 / count
    local sum = 0.0
    for i = 0, count - 1 do
        local x = (i + 0.5) * step
        sum = sum + (math.sqrt(x) * math.exp(-x) + math.sin(x) ^ 2)
    end
    return sum * step
end
print(string.format("%.15g", integrate(n)))
