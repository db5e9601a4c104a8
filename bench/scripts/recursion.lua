-- Recursive calls: the n-th Fibonacci number.
local n = math.tointeger(arg[1])

local function fib(k)
    if k < 2 then return k end
    return fib(k - 1) + fib(k - 2)
end
print(fib(n))
