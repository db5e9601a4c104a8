-- Reading and writing fields of objects: walkers that move, count their steps and keep their record.
local n = math.tointeger(arg[1])

local Walker = {}
Walker.__index = Walker
function Walker.new(stride)
    return setmetatable({stride = stride, position = 0, steps = 0, best = 0}, Walker)
end
function Walker:advance(turn)
    self.steps = self.steps + 1
    if turn % 3 == 0 then
        self.position = self.position - self.stride
    else
        self.position = self.position + self.stride
    end
    if self.position > self.best then self.best = self.position end
    return self.position
end
function Walker:meet(other)
    if other.position > self.position then self.position = other.position end
end

local fast, slow = Walker.new(3), Walker.new(2)
for i = 0, n - 1 do
    fast:advance(i)
    slow:advance(i * 7 + 1)
    if i % 1000 == 0 then slow:meet(fast) end
end
print(fast.position, fast.best, slow.position, slow.best)
