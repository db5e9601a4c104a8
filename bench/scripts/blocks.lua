-- Functions passed to a function that calls them, with and without the variables around them.
local n = math.tointeger(arg[1])

local function fold(count, start, fn)
    for i = 0, count - 1 do start = fn(start, i) end
    return start
end
local function odd_or_even(found, i)
    if i % 2 == 0 then return found + 1 end
    return found
end

local weights = {}
for i = 0, n - 1 do weights[i] = (i % 10) * 0.25 end
local total = fold(n, 0.0, function(sum, i) return sum + weights[i] end)
local evens = fold(n, 0, odd_or_even)
print(total, evens)
