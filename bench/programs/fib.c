/* Recursive calls. */
#include <stdint.h>
#include <stdio.h>

/* Computes fib(16), which is 987, 200 times by plain double recursion and prints 197400. */
static uint32_t fib(uint32_t n)
{
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

int main(void)
{
    uint32_t k = 0, total = 0;
    for (k = 0; k < 200; k++)
        total += fib(16);
    printf("%u\n", total);
    return 0;
}
