#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds small bytecode images for the emulator and debug server tests from
// the instruction set table: header, "BC" with the vector table and code,
// and an empty "TS" section.
class NetTestImage
{
public:
    // Image address of the next code byte.
    uint32_t here() const { return CodeStart + uint32_t(m_code.size()); }

    NetTestImage &op(uint8_t opcode);
    NetTestImage &reg(uint8_t index);
    NetTestImage &imm(uint32_t value);
    NetTestImage &bytes(const std::string &text);
    // Overwrites the 32-bit word at an image address already emitted.
    void patch(uint32_t address, uint32_t value);

    // Vector index 0 main, 1 exti, 2 msg, 3 ack, 4 segv, 5 bss.
    void setVector(unsigned index, uint32_t value) { m_vectors[index] = value; }
    std::vector<uint8_t> build() const;

    static constexpr uint32_t CodeStart = 12 + 24;  // header, section head, vectors
    static constexpr uint32_t PcTx = 0x41200000;
    static constexpr uint32_t MsgRx = 0x41300008;
    static constexpr uint32_t MsgSize = 0x41300010;

    // Writes `text` to the PC link, then EAX = result and halt.
    static std::vector<uint8_t> hello(const std::string &text, uint32_t result);
    // Counts EBX up forever.
    static std::vector<uint8_t> counter();
    // Prints EBX in decimal and a line feed to the PC link, counting EBX up
    // from 0, forever.
    static std::vector<uint8_t> printsForever();
    // Idles in main; its _msg routine writes the message back to the PC link.
    static std::vector<uint8_t> echo();
    // Idles in main; its _exti routine never returns.
    static std::vector<uint8_t> stuckInExti();
    // Idles in main; its _exti, _msg and _ack routines never return. With
    // `startTimer`, main first starts a timer of 0 ms whose routine (at
    // `*timerRoutine`) never returns either.
    static std::vector<uint8_t> stuckInEveryInterrupt(bool startTimer, uint32_t *timerRoutine = nullptr);

private:
    std::vector<uint8_t> m_code;
    uint32_t m_vectors[6] = {CodeStart, 0, 0, 0, 0, 0};
};
