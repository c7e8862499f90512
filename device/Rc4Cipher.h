#pragma once

#include <QtGlobal>

// RC4 as published: a fresh key schedule on every call, no keystream bytes
// discarded. Enciphering and deciphering are the same operation. keyLength
// must be 1..256; other lengths leave the data unchanged.
void rc4Transform(const quint8 *key, int keyLength, quint8 *data, int length);
