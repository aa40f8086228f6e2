-- count.src written the same way: a counting loop of n steps.
local function count(n)
  local i
  i = 0
  while i < n do
    i = i + 1
  end
  return i
end

print(count(tonumber(arg[1])))
