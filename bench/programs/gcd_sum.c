/* Sum of gcd(a, b) over 1 <= a, b < 1000 by Euclid's algorithm. */
#include <stdint.h>
#include <stdio.h>

static uint32_t gcd(uint32_t a, uint32_t b)
{
    while (b != 0) {
        uint32_t t = b;
        b = a % b;
        a = t;
    }
    return a;
}

int main(void)
{
    uint32_t a = 0, b = 0, total = 0;
    for (a = 1; a < 1000; a++) {
        for (b = 1; b < 1000; b++)
            total += gcd(a, b);
    }
    printf("%u\n", total);
    return 0;
}
