/* Nested loops with a compare in the inner body. */
#include <stdint.h>
#include <stdio.h>

int main(void)
{
    uint32_t i = 0, j = 0, count = 0;
    for (i = 0; i < 1500; i++) {
        for (j = 0; j < 1500; j++) {
            if ((i + j) % 3 == 0)
                count++;
        }
    }
    printf("%u\n", count);
    return 0;
}
