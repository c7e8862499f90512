/*
 * Assembles tiny bytecode programs byte by byte and wraps them in an image. The emitters append to
 * one code buffer and return the object, so instructions read as chains, while here() supplies
 * addresses for jumps and vectors. Forward references are emitted as a zero word and filled in
 * with patch() once the target's address is known. build() comes last and puts header and vectors
 * before the code.
 */
#include "NetTestImage.h"

#include "InstructionSet.h"

using namespace zorv::isa;

NetTestImage &NetTestImage::op(uint8_t opcode)
{
    m_code.push_back(opcode);
    return *this;
}

NetTestImage &NetTestImage::reg(uint8_t index)
{
    m_code.push_back(index);
    return *this;
}

NetTestImage &NetTestImage::imm(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_code.push_back(uint8_t(value >> (8 * i)));
    return *this;
}

NetTestImage &NetTestImage::bytes(const std::string &text)
{
    m_code.insert(m_code.end(), text.begin(), text.end());
    return *this;
}

// The address counts from the start of the image, so CodeStart is taken off to index the code
// buffer. Four bytes must already have been emitted there.
void NetTestImage::patch(uint32_t address, uint32_t value)
{
    writeU32(&m_code[address - CodeStart], value);
}

std::vector<uint8_t> NetTestImage::build() const
{
    std::vector<uint8_t> image{0xFE, 0xFF, 0xA1, 0xA0, 0x05, 0x00, 0x00, 0x00, 'B', 'C'};
    // The length covers the six vectors (24 bytes) and the code, and is stored in 16 bits, low
    // byte first. counter() emits two 6-byte instructions, which gives 36.
    const size_t length = 24 + m_code.size();
    image.push_back(uint8_t(length));
    image.push_back(uint8_t(length >> 8));
    for (uint32_t v : m_vectors)
        for (int i = 0; i < 4; ++i)
            image.push_back(uint8_t(v >> (8 * i)));
    image.insert(image.end(), m_code.begin(), m_code.end());
    image.insert(image.end(), {'T', 'S', 0, 0});
    return image;
}

std::vector<uint8_t> NetTestImage::hello(const std::string &text, uint32_t result)
{
    NetTestImage b;
    b.op(SPVI).imm(uint32_t(text.size()));
    b.op(SPVI);
    // The text lies behind the code, so its address is not known yet. This operand is at 36 + 5 +
    // 1 = 42 and is later patched to 61, the byte after HALT.
    const uint32_t textOperand = b.here();
    b.imm(0);
    b.op(SPVI).imm(PcTx);
    b.op(MCP).op(SRW).reg(3);
    b.op(STO).reg(EAX).imm(result);
    b.op(HALT);
    b.patch(textOperand, b.here());
    b.bytes(text);
    return b.build();
}

std::vector<uint8_t> NetTestImage::counter()
{
    NetTestImage b;
    b.op(ADDV).reg(EBX).imm(1);
    b.op(STO).reg(EIP).imm(CodeStart);
    return b.build();
}

std::vector<uint8_t> NetTestImage::printsForever()
{
    NetTestImage b;
    // sprintf(PcTx, "%d\n", EBX): the first argument topmost.
    b.op(SPVR).reg(EBX);
    b.op(SPVI);
    const uint32_t formatOperand = b.here();
    b.imm(0);
    b.op(SPVI).imm(PcTx);
    b.op(SPF).op(SRW).reg(3);
    b.op(ADDV).reg(EBX).imm(1);
    b.op(STO).reg(EIP).imm(CodeStart);
    b.patch(formatOperand, b.here());
    // The explicit length of 4 keeps the terminating zero byte in the emitted format string.
    b.bytes(std::string("%d\n", 4));
    return b.build();
}

std::vector<uint8_t> NetTestImage::echo()
{
    NetTestImage b;
    b.op(NOP);
    b.op(STO).reg(EIP).imm(CodeStart);
    // Code after the jump lies outside main's loop and is entered through the vector.
    b.setVector(2, b.here());
    b.op(RRUI).reg(ECX).imm(MsgSize);
    b.op(SPVR).reg(ECX);
    b.op(SPVI).imm(MsgRx);
    b.op(SPVI).imm(PcTx);
    b.op(MCP).op(SRW).reg(3);
    b.op(RET);
    return b.build();
}

std::vector<uint8_t> NetTestImage::stuckInExti()
{
    NetTestImage b;
    b.op(NOP);
    b.op(STO).reg(EIP).imm(CodeStart);
    const uint32_t routine = b.here();
    b.setVector(1, routine);
    b.op(STO).reg(EIP).imm(routine);
    return b.build();
}

std::vector<uint8_t> NetTestImage::stuckInEveryInterrupt(bool startTimer, uint32_t *timerRoutine)
{
    NetTestImage b;
    uint32_t routineOperand = 0;
    if (startTimer) {
        b.op(SPVI);
        routineOperand = b.here();
        b.imm(0);
        b.op(SPVI).imm(0);  // ms, the first argument: topmost
        b.op(TIM).op(SRW).reg(2);
    }
    // Main loops here rather than at CodeStart, so the timer is started once. With the timer this
    // address is 36 + 13 = 49, without it 36.
    const uint32_t idle = b.here();
    b.op(NOP);
    b.op(STO).reg(EIP).imm(idle);
    for (unsigned vector : {1u, 2u, 3u}) {
        const uint32_t routine = b.here();
        b.setVector(vector, routine);
        b.op(STO).reg(EIP).imm(routine);
    }
    const uint32_t timer = b.here();
    b.op(STO).reg(EIP).imm(timer);
    if (startTimer)
        b.patch(routineOperand, timer);
    if (timerRoutine)
        *timerRoutine = timer;
    return b.build();
}
