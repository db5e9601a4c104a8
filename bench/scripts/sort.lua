-- Sorting with a comparison written in the script: pseudo-random integers through table.sort.
local n = math.tointeger(arg[1])

local items, state = {}, 42
for i = 1, n do
    state = (state * 1103515245 + 12345) % 2147483648
    items[i] = state // 65536
end
-- By the last three digits, and the larger number first among equals.
table.sort(items, function(a, b)
    return a % 1000 < b % 1000 or (a % 1000 == b % 1000 and a > b)
end)
local checksum = 0
for _, item in ipairs(items) do checksum = (checksum * 31 + item) % 1000000007 end
print(checksum)
