/* Sum of the Collatz lengths of 1 .. 99999 (every value stays below 2^32). */
#include <stdint.h>
#include <stdio.h>

static uint32_t collatzLength(uint32_t n)
{
    uint32_t steps = 0;
    while (n != 1) {
        if (n % 2 == 0)
            n = n / 2;
        else
            n = 3 * n + 1;
        steps++;
    }
    return steps;
}

int main(void)
{
    uint32_t n = 0, total = 0;
    for (n = 1; n < 100000; n++)
        total += collatzLength(n);
    printf("%u\n", total);
    return 0;
}
