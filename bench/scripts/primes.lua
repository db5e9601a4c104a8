-- An integer kernel: the primes below n by trial division, folded into a 32-bit xorshift hash.
local n = math.tointeger(arg[1])

local function is_prime(k)
    if k < 2 then return false end
    if k % 2 == 0 then return k == 2 end
    local d = 3
    while d * d <= k do
        if k % d == 0 then return false end
        d = d + 2
    end
    return true
end
local function mix(hash, value)
    hash = hash ~ value
    hash = hash ~ ((hash << 13) & 0xFFFFFFFF)
    hash = hash ~ (hash >> 17)
    return hash ~ ((hash << 5) & 0xFFFFFFFF)
end

local hash, count = 2463534242, 0
for k = 0, n - 1 do
    if is_prime(k) then
        hash = mix(hash, k)
        count = count + 1
    end
end
print(count, hash)
