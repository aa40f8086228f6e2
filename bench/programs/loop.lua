-- loop.src written the same way: n passes of a loop whose body reads what
-- the pass before wrote.
local function loop(n)
  local i, s
  i = 0
  s = 0
  while i < n do
    s = i - s
    i = i + 1
  end
  return s
end

print(loop(tonumber(arg[1])))
