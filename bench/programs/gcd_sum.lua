-- Sum of gcd(a, b) over 1 <= a, b < 1000 by Euclid's algorithm.
local function gcd(a, b)
  while b ~= 0 do
    local t = b
    b = a % b
    a = t
  end
  return a
end

local total = 0
for a = 1, 999 do
  for b = 1, 999 do
    total = total + gcd(a, b)
  end
end
print(total)
