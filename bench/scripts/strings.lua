-- Building a long text from short ones.
local n = math.tointeger(arg[1])

local pieces = {}
for i = 0, n - 1 do pieces[#pieces + 1] = "item " .. i .. ", " end
print(#table.concat(pieces))
