-- Appending to an Array and indexing it: the sieve of Eratosthenes.
local n = math.tointeger(arg[1])

local is_prime, primes = {}, {}
for i = 1, n do is_prime[i] = true end
for i = 2, n - 1 do
    if is_prime[i] then
        primes[#primes + 1] = i
        for multiple = i * i, n - 1, i do is_prime[multiple] = false end
    end
end
local sum = 0
for i = 1, #primes do sum = sum + primes[i] end
print(sum)
