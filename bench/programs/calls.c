/* Many small calls. */
#include <stdint.h>
#include <stdio.h>

/* Calls add3 500,000 times, feeding each result into the next, and prints the wrapped sum. */
static uint32_t add3(uint32_t a, uint32_t b, uint32_t c)
{
    return a + b + c;
}

int main(void)
{
    uint32_t i = 0, sum = 0;
    for (i = 0; i < 500000; i++)
        sum = add3(sum, i, 1);
    printf("%u\n", sum);
    return 0;
}
