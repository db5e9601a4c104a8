-- Method calls on shapes of four classes: through a chain of classes, to the parent and into a mixin.
local n = math.tointeger(arg[1])

local function class(parent, ...)
    local new = setmetatable({}, {__index = parent})
    new.__index = new
    for _, mixin in ipairs({...}) do
        for name, method in pairs(mixin) do new[name] = method end
    end
    return new
end

local Weighing = {}
function Weighing:weight() return self:area() * self.density + self:corners() end

local Shape = class(nil, Weighing)
function Shape.new(class, size, density)
    return setmetatable({size = size, density = density}, class)
end
function Shape:corners() return 0 end

local Square = class(Shape)
function Square:area() return self.size * self.size end
function Square:corners() return 4 end

local Rectangle = class(Square)
function Rectangle.new(class, size, width, density)
    local rectangle = Shape.new(class, size, density)
    rectangle.width = width
    return rectangle
end
function Rectangle:area() return self.size * self.width end

local Cube = class(Square)
function Cube:area() return 6 * Square.area(self) end
function Cube:corners() return 2 * Square.corners(self) end

local Triangle = class(Shape)
function Triangle:area() return self.size * self.size // 2 end
function Triangle:corners() return 3 end

local function run(count)
    local shapes = {Square:new(3, 2), Rectangle:new(4, 5, 1), Cube:new(2, 3), Triangle:new(5, 4)}
    local sum = 0
    for i = 0, count - 1 do
        local shape = shapes[i % 4 + 1]
        sum = sum + shape:weight() + shape:corners()
    end
    return sum
end
print(run(n))
