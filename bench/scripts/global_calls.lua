-- Small global functions called from other functions, as helpers are.
local n = math.tointeger(arg[1])

function square(x)
    return x * x
end
function clamp(x, low, high)
    if x < low then return low end
    if x > high then return high end
    return x
end
function mix(hash, value)
    return (hash * 31 + value) % 1000003
end
function score(i)
    return clamp(square(i % 1000) - 250000, 0, 500000) + square(i % 10)
end
function run(count)
    local hash = 0
    for i = 0, count - 1 do hash = mix(hash, score(i)) end
    return hash
end
print(run(n))
