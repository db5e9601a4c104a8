-- Method calls and instance variables through a chain of classes.
local n = math.tointeger(arg[1])

local function class(parent)
    local new = setmetatable({}, parent)
    new.__index = new
    return new
end
local Counter = class()
function Counter:add(amount)
    self.total = self.total + amount
    return self
end
function Counter:count() return self.total end
local Stepper = class(Counter)
function Stepper:step() return self:add(1) end
local Meter = class(Stepper)
function Meter:add(amount)
    self.calls = self.calls + 1
    return Stepper.add(self, amount * 2)
end

local meter = setmetatable({total = 0, calls = 0}, Meter)
for _ = 1, n do
    meter:step():add(meter:count() % 3)
end
print(meter:count(), meter.calls)
