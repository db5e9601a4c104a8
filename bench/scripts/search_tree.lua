-- Objects that point to each other: a binary search tree of pseudo-random keys, grown, searched, dropped.
local n = math.tointeger(arg[1])

local Node = {}
Node.__index = Node
function Node.new(key)
    return setmetatable({key = key}, Node)
end
function Node:insert(key)
    if key < self.key then
        if self.left then self.left:insert(key) else self.left = Node.new(key) end
    elseif key > self.key then
        if self.right then self.right:insert(key) else self.right = Node.new(key) end
    end
end
function Node:depth_of(key)
    if key == self.key then return 1 end
    local below = self.right
    if key < self.key then below = self.left end
    return below and 1 + below:depth_of(key) or 0
end

local found = 0
for round = 0, 3 do
    local state = round + 1
    local root = Node.new(500000)
    for _ = 1, n do
        state = (state * 1103515245 + 12345) % 2147483648
        root:insert(state % 1000000)
    end
    for i = 0, n - 1 do found = found + root:depth_of(i * 7 % 1000000) end
end
print(found)
