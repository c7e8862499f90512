-- Nested loops with a compare in the inner body.
local count = 0
for i = 0, 1499 do
  for j = 0, 1499 do
    if (i + j) % 3 == 0 then count = count + 1 end
  end
end
print(count)
