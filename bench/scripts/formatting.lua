-- Building a report of formatted numbers: decimal and hexadecimal integers and floats, one line each.
local n = math.tointeger(arg[1])

local function report(count)
    local lines = {}
    for i = 0, count - 1 do
        local x = i * 0.001 + 0.0625
        lines[#lines + 1] = string.format("%d: %.15g 0x%X\n", i, x, i)
    end
    return table.concat(lines)
end
print(#report(n))
