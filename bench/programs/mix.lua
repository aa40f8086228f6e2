-- mix.src written the same way: a call on every pass of a loop. Each pass
-- reads what the one before wrote, so no compiler can drop the calls.
local function step(s, i)
  local r
  r = i - s
  return r
end

local function mix(n)
  local i, s
  i = 0
  s = 0
  while i < n do
    s = step(s, i)
    i = i + 1
  end
  return s
end

print(mix(tonumber(arg[1])))
