-- Errors of a script's own kinds raised two calls down, caught by pcall and told apart, with clean-up.
local n = math.tointeger(arg[1])

local ParseError = {}
ParseError.__index = ParseError
local RangeTooLarge = setmetatable({}, {__index = ParseError})
RangeTooLarge.__index = RangeTooLarge

local function is_a(object, class)
    local metatable = getmetatable(object)
    while metatable do
        if metatable == class then return true end
        local parent = getmetatable(metatable)
        metatable = parent and parent.__index
    end
    return false
end

local function check(value)
    if value % 5 == 0 then error(setmetatable({message = "too large"}, RangeTooLarge)) end
    if value % 3 == 0 then error(setmetatable({message = "odd"}, ParseError)) end
    return value
end
local function parse(value)
    return check(value) * 2
end

local sum, large, cleaned = 0, 0, 0
for i = 0, n - 1 do
    local ok, result = pcall(parse, i)
    if ok then
        sum = sum + result + 1
    elseif is_a(result, RangeTooLarge) then
        large = large + 1
    elseif is_a(result, ParseError) then
        sum = sum - 1
    else
        error(result, 0)
    end
    cleaned = cleaned + 1
end
print(sum, large, cleaned)
