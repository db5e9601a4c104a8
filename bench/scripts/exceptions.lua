-- Raising an exception in a call and rescuing it.
local n = math.tointeger(arg[1])

local function check(value)
    if value % 2 == 1 then error("odd") end
    return value
end
local rescued = 0
for i = 0, n - 1 do
    if not pcall(check, i) then rescued = rescued + 1 end
end
print(rescued)
