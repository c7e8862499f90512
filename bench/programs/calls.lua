-- Many small calls.
local function add3(a, b, c)
  return (a + b + c) & 0xFFFFFFFF
end
local sum = 0
for i = 0, 499999 do
  sum = add3(sum, i, 1)
end
print(sum)
