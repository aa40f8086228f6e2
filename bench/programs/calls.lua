-- calls.src written the same way: fib(n) by recursion, the recursion inside
-- a loop that runs once.
local function fib(n)
  local r, k, a, b
  r = n
  k = n
  while k > 1 do
    a = n - 1
    b = n - 2
    r = fib(a) + fib(b)
    k = 0
  end
  return r
end

print(fib(tonumber(arg[1])))
