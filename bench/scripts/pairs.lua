-- Making and dropping a small object in every turn of a loop: two fields and two methods.
local n = math.tointeger(arg[1])

local Pair = {}
Pair.__index = Pair
function Pair.new(first, second)
    return setmetatable({first = first, second = second}, Pair)
end
function Pair:sum() return self.first + self.second end
function Pair:product() return self.first * self.second end

local function run(count)
    local total = 0
    for i = 0, count - 1 do
        local pair = Pair.new(i, i % 100)
        total = total + pair:sum() + pair:product() % 7
    end
    return total
end
print(run(n))
