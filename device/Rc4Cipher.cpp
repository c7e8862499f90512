/*
 * Enciphers or deciphers a buffer in place by XOR with a keystream, so a second call with the same
 * key restores it.
 */
#include "Rc4Cipher.h"

#include <utility>

void rc4Transform(const quint8 *key, int keyLength, quint8 *data, int length)
{
    if (!key || keyLength <= 0 || keyLength > 256 || !data || length <= 0)
        return;

    quint8 state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = quint8(i);

    quint8 j = 0;
    for (int i = 0; i < 256; ++i) {
        // quint8 wraps at 256, which keeps the index inside state.
        j = quint8(j + state[i] + key[i % keyLength]);
        std::swap(state[i], state[j]);
    }

    quint8 i = 0;
    j = 0;
    for (int n = 0; n < length; ++n) {
        i = quint8(i + 1);
        j = quint8(j + state[i]);
        std::swap(state[i], state[j]);
        data[n] ^= state[quint8(state[i] + state[j])];
    }
}
