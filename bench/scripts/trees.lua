-- Building binary trees of objects, walking them and dropping them.
local n = math.tointeger(arg[1])

local Tree = {}
Tree.__index = Tree
function Tree.new(depth)
    if depth == 0 then return setmetatable({}, Tree) end
    return setmetatable({left = Tree.new(depth - 1), right = Tree.new(depth - 1)}, Tree)
end
function Tree:size()
    return self.left and 1 + self.left:size() + self.right:size() or 1
end
local total = 0
for _ = 1, n do total = total + Tree.new(14):size() end
print(total)
