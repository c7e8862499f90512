-- Arithmetic in one long loop (32-bit wrap as in Zorv).
local sum = 0
for i = 0, 1999999 do
  sum = (sum + (i * 7 + 3) % 11) & 0xFFFFFFFF
  sum = sum ~ ((i << 3) & 0xFFFFFFFF)
end
print(sum)
