-- The two programs of bench/vm.cpp in Lua 5.4, shaped like the bytecode: a while loop over
-- locals, and a recursive function. Prints "<name> <milliseconds>", the mean of five runs (as
-- the benchmark reports its five iterations).
local function sum_to(n)
  local sum, i = 0, 1
  while i <= n do
    sum = sum + i
    i = i + 1
  end
  return sum
end

local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end

local function mean_of(runs, f, expected)
  local start = os.clock()
  for _ = 1, runs do assert(f() == expected, "wrong result") end
  return (os.clock() - start) * 1000 / runs
end

print(string.format("sum %.1f", mean_of(5, function() return sum_to(10000000) end, 50000005000000)))
print(string.format("fib %.1f", mean_of(5, function() return fib(27) end, 196418)))
