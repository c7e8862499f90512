#pragma once

#include <QJsonValue>

#include <cstdint>

// Readers for numbers of the disassembly document, which is read as untrusted
// input: anything that is not a whole number in the signed 32-bit range reads as 0.
namespace JsonRead {

int32_t int32(const QJsonValue &value);
// A whole number as an unsigned 32-bit word (negative numbers wrap); else 0.
uint32_t word(const QJsonValue &value);

} // namespace JsonRead
