// The instruction emitter: single instructions into the code stream, jump
// forms, and the two folds that shorten common pairs when optimising.
#include "CodeGenerator.h"

#include "InstructionSet.h"

#include <algorithm>

namespace zorv {

using Op = InstructionOperand;

// Counts every byte written to the code stream in m_highWater, but not the ones bound for
// m_globalInit, which is a separate stream with its own positions. A short write sets badbit, and
// a stream that is no longer good is skipped, so a failure shows in the stream's state and not
// here.
void CodeGenerator::writeBytes(std::ostream &out, const void *data, size_t size)
{
    // Straight into the buffer (write's sentry costs more than the bytes).
    if (m_image && out.rdbuf() == m_image) {
        if (out.good())
            m_image->write(static_cast<const char *>(data), size);
    } else if (out.good() && out.rdbuf()->sputn(static_cast<const char *>(data), std::streamsize(size)) !=
                                 std::streamsize(size)) {
        out.setstate(std::ios::badbit);
    }
    // Seeking back and overwriting never lowers this mark. link() relies on that to find bytes
    // left behind the put position.
    if (&out != &m_globalInit)
        m_highWater = std::max(m_highWater, position(out));
}

void CodeGenerator::writeU16(std::ostream &out, uint16_t value)
{
    // Low byte first: 0x1234 goes out as 34 12.
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    writeBytes(out, bytes, 2);
}

void CodeGenerator::writeU32(std::ostream &out, uint32_t value)
{
    uint8_t bytes[4];
    isa::writeU32(bytes, value);
    writeBytes(out, bytes, 4);
}

void CodeGenerator::emit(uint8_t opcode, const Operands &operands, std::ostream &out)
{
    // The instruction is assembled here and written in one piece.
    uint8_t bytes[1 + 4 * Operands::Capacity];
    size_t size = 0;
    bytes[size++] = opcode;
    ++m_emitted;
    // The folds in push() and copyToNewRegister() look at this record of the last instruction, so
    // code that bypasses emit() leaves it stale.
    m_lastOpcode = opcode;
    m_lastOperands = operands;
    for (const InstructionOperand &operand : operands) {
        switch (operand.kind) {
        case Op::Byte:
            bytes[size++] = uint8_t(operand.value);
            break;
        case Op::Half:
            bytes[size++] = uint8_t(operand.value);
            bytes[size++] = uint8_t(operand.value >> 8);
            break;
        case Op::Word:
            isa::writeU32(bytes + size, operand.value);
            size += 4;
            break;
        case Op::Raw:
            if (operand.bytes && operand.size > 0) {
                // What is buffered so far must go out first, or the raw bytes would land ahead of
                // the opcode.
                writeBytes(out, bytes, size);
                size = 0;
                writeBytes(out, operand.bytes, size_t(operand.size));
            }
            break;
        default:
            break;
        }
    }
    if (size > 0)
        writeBytes(out, bytes, size);
    if (&out != &m_globalInit)
        m_lastEnd = position(out);
}

void CodeGenerator::emitCpy(uint8_t a, uint8_t b, std::ostream &out)
{
    emit(isa::CPY, {Op::byte(a), Op::byte(b)}, out);
}

// Always six bytes: opcode, register, four bytes of immediate. The folds and the linker's address
// fixups depend on this layout.
void CodeGenerator::emitSto(uint8_t a, uint32_t imm, std::ostream &out)
{
    emit(isa::STO, {Op::byte(a), Op::word(imm)}, out);
}

// The linker calls this again over a placeholder, which works because a call has the same length
// whatever its target.
void CodeGenerator::emitCall(uint32_t target, uint8_t n, std::ostream &out)
{
    emit(isa::CALL, {Op::word(target), Op::byte(n)}, out);
}

void CodeGenerator::emitJmp(uint32_t ifTrue, uint32_t ifFalse, std::ostream &out)
{
    emit(isa::JMP, {Op::word(ifTrue), Op::word(ifFalse)}, out);
}

void CodeGenerator::emitSpvi(uint32_t imm, std::ostream &out)
{
    emit(isa::SPVI, {Op::word(imm)}, out);
}

void CodeGenerator::emitSpvr(uint8_t b, std::ostream &out)
{
    emit(isa::SPVR, {Op::byte(b)}, out);
}

void CodeGenerator::emitSrw(uint8_t n, std::ostream &out)
{
    emit(isa::SRW, {Op::byte(n)}, out);
}

void CodeGenerator::emitSsvi(uint8_t k, uint32_t imm, std::ostream &out)
{
    emit(isa::SSVI, {Op::byte(k), Op::word(imm)}, out);
}

void CodeGenerator::emitSsvr(uint8_t k, uint8_t b, std::ostream &out)
{
    emit(isa::SSVR, {Op::byte(k), Op::byte(b)}, out);
}

// Register first, slot second; emitSsvr() takes them the other way round, slot first.
void CodeGenerator::emitStos(uint8_t a, uint8_t k, std::ostream &out)
{
    emit(isa::STOS, {Op::byte(a), Op::byte(k)}, out);
}

void CodeGenerator::emitRrui(uint8_t a, uint32_t imm, std::ostream &out)
{
    emit(isa::RRUI, {Op::byte(a), Op::word(imm)}, out);
}

void CodeGenerator::emitRrur(uint8_t a, uint8_t b, std::ostream &out)
{
    emit(isa::RRUR, {Op::byte(a), Op::byte(b)}, out);
}

void CodeGenerator::emitRwui(uint8_t a, uint32_t imm, std::ostream &out)
{
    emit(isa::RWUI, {Op::byte(a), Op::word(imm)}, out);
}

// Register a holds the address and b the value. In emitRwup() the register holds the value and the
// address is the immediate.
void CodeGenerator::emitRwur(uint8_t a, uint8_t b, std::ostream &out)
{
    emit(isa::RWUR, {Op::byte(a), Op::byte(b)}, out);
}

void CodeGenerator::emitRwup(uint8_t b, uint32_t imm, std::ostream &out)
{
    emit(isa::RWUP, {Op::byte(b), Op::word(imm)}, out);
}

void CodeGenerator::emitOp(uint8_t opcode, std::ostream &out)
{
    emit(opcode, {}, out);
}

void CodeGenerator::emitOpReg(uint8_t opcode, uint8_t b, std::ostream &out)
{
    emit(opcode, {Op::byte(b)}, out);
}

void CodeGenerator::emitOpRegReg(uint8_t opcode, uint8_t a, uint8_t b, std::ostream &out)
{
    emit(opcode, {Op::byte(a), Op::byte(b)}, out);
}

void CodeGenerator::emitOpRegImm(uint8_t opcode, uint8_t a, uint32_t imm, std::ostream &out)
{
    emit(opcode, {Op::byte(a), Op::word(imm)}, out);
}

// A jump is a plain store to the instruction pointer.
void CodeGenerator::jump(uint32_t target, std::ostream &out)
{
    emitSto(isa::EIP, target, out);
}

void CodeGenerator::branchIfFalse(uint32_t target, std::ostream &out)
{
    // `jmp` carries both targets, so the fall-through address has to be worked out before
    // emitting. With its nine bytes (opcode and two words), a `jmp` at 100 continues at 109.
    const uint32_t next = position(out) + isa::info(isa::JMP).length;
    emitJmp(next, target, out);
}

void CodeGenerator::branchIfTrue(uint32_t target, std::ostream &out)
{
    const uint32_t next = position(out) + isa::info(isa::JMP).length;
    emitJmp(target, next, out);
}

void CodeGenerator::countPushedWord()
{
    // Frame slots are counted from EBP: every word pushed for a call (frame
    // words, arguments) moves the slot that a register spilled inside the
    // argument list lands in.
    FunctionContext *ctx = context();
    // Stops at 255 instead of wrapping, as a wrapped depth would hand out slots that are already
    // taken.
    if (ctx && ctx->depth < 0xFF)
        ++ctx->depth;
}

bool CodeGenerator::pushImmediate(uint32_t imm, std::ostream &out)
{
    if (!context())
        return false;
    emitSpvi(imm, out);
    countPushedWord();
    return true;
}

// Pushes a register and counts the word. With the fold the register is never loaded, so allowFold
// may be true only if nobody reads reg afterwards. Outside a function nothing is emitted and the
// result is false.
bool CodeGenerator::push(uint8_t reg, bool allowFold, std::ostream &out)
{
    if (!context())
        return false;
    if (allowFold && m_optimization > 0 && m_emitted != 0 && lastEmitEndsHere(out) && m_lastOpcode == isa::STO
        && m_lastOperands.size() == 2 && m_lastOperands[0].value == reg) {
        // `sto reg, imm; spvr reg` becomes `spvi imm` over the old `sto`.
        const uint32_t at = position(out) - isa::info(isa::STO).length;
        seek(out, at);
        // If the folded `sto` was waiting for a function address, its fixup must learn the new
        // opcode: the address now starts one byte after the opcode instead of two.
        for (auto &fixups : m_addressFixups) {
            auto it = std::find_if(fixups.second.begin(), fixups.second.end(),
                                   [at](const AddressFixup &f) { return f.position == at; });
            if (it != fixups.second.end()) {
                it->opcode = isa::SPVI;
                break;
            }
        }
        // The `sto` was counted and is now gone; emitSpvi() counts its replacement. `spvi` is one
        // byte shorter, so a stale byte stays behind until later code or link()'s padding covers
        // it.
        --m_emitted;
        emitSpvi(m_lastOperands[1].value, out);
        countPushedWord();
        return true;
    }
    emitSpvr(reg, out);
    countPushedWord();
    return true;
}

// Gives the value of `from` a register of its own, either by a `cpy` or by redirecting the
// instruction that just produced it. After a redirect `from` no longer receives the value, so
// callers must go on with reg only.
bool CodeGenerator::copyToNewRegister(uint8_t &reg, uint8_t from, std::ostream &out)
{
    uint8_t r = 0;
    if (!acquireRegister(r))
        return false;
    reg = r;
    if (m_optimization > 0 && m_emitted != 0 && lastEmitEndsHere(out) && !m_lastOperands.empty()
        && m_lastOperands[0].value == from) {
        // Instructions that write their first operand can write r directly.
        // Stores (`rwui`, `rwur`, `rwup`) do not write it and are left alone.
        int back = 0;
        // back is the distance from the end of the instruction to its first operand byte. A
        // six-byte `rrui` ending at 106 starts at 100 and has its register at 101, which is 106 -
        // 5; the three-byte forms give 2.
        switch (m_lastOpcode) {
        case isa::STO:
        case isa::RRUI:
            back = 5;
            break;
        case isa::CPY:
        case isa::SAD:
        case isa::STOS:
        case isa::RRUR:
            back = 2;
            break;
        default:
            break;
        }
        if (back) {
            const uint32_t end = position(out);
            seek(out, end - uint32_t(back));
            writeBytes(out, &r, 1);
            // Keeps the record in step with the patched byte, so that a following fold compares
            // against r.
            m_lastOperands[0].value = r;
            seek(out, end);
            return true;
        }
    }
    emitCpy(r, from, out);
    return true;
}

} // namespace zorv
