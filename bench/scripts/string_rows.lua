-- Short strings made and dropped: the length of "row " .. i .. ";" for each i.
local n = math.tointeger(arg[1])

local function run(count)
    local sum = 0
    for i = 0, count - 1 do sum = sum + #("row " .. i .. ";") end
    return sum
end
print(run(n))
