-- Recursive calls.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local total = 0
for k = 0, 199 do total = total + fib(16) end
print(total)
