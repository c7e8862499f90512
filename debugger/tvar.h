#pragma once

#include <QtGlobal>

// The virtual machine's word: registers, flags, addresses and stack words
// travel through the IDE as this unsigned 32-bit value.
typedef quint32 tvar;
