/* Arithmetic in one long loop. */
#include <stdint.h>
#include <stdio.h>

int main(void)
{
    uint32_t i = 0, sum = 0;
    for (i = 0; i < 2000000; i++) {
        sum += (i * 7 + 3) % 11;
        sum ^= i << 3;
    }
    printf("%u\n", sum);
    return 0;
}
