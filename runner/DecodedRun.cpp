#include "DecodedRun.h"

#include "Hal.h"
#include "ImageStore.h"
#include "InstructionSet.h"
#include "Machine.h"
#include "MachineStep.h"

#include <vector>

using zorv::isa::readU32;
using zorv::isa::writeU32;

namespace {

// The handlers of the run loop. Every record has one; the families of plain
// instructions come first, then the fused sequences, then the special ones:
// GOTO (`sto %EIP, imm`), PLAIN (run by the plain step: built-ins, machine
// instructions, unknown opcodes, anything with an odd operand) and END (the
// end of the decoded code).
#define DECODED_KINDS(X)                                                                       \
    X(ADD) X(SUB) X(MUL) X(DIV) X(SHL) X(SHR) X(BOR) X(AND) X(FLIP) X(REM)                     \
    X(CMP) X(LOR) X(LAND) X(LESS) X(LEQ)                                                       \
    X(SUM) X(DIFF) X(PROD) X(FRAC) X(BWL) X(BWR) X(CAT) X(MASK) X(XOR) X(MOD)                  \
    X(NOT) X(BNT)                                                                              \
    X(ADDV) X(SUBV) X(MULV) X(DIVV) X(SHLV) X(SHRV) X(BORV) X(ANDV) X(XORV) X(MODV)            \
    X(CPY) X(STO) X(CALL) X(JMP) X(RET) X(SPVI) X(SPVR) X(SRW) X(SSVI) X(SSVR) X(SAD) X(STOS)  \
    X(RRUI) X(RRUR) X(RWUI) X(RWUR) X(RWUP) X(NOP)                                             \
    X(GOTO) X(PLAIN) X(END)

enum Kind : uint8_t {
#define DECODED_KIND_ENUM(name) K_##name,
    DECODED_KINDS(DECODED_KIND_ENUM)
#undef DECODED_KIND_ENUM
    KindCount
};

struct DecodedOp {
    const void *handler;
    const DecodedOp *target;   // jump or call target when it is a decoded boundary
    const DecodedOp *other;    // `jmp`'s target when EAX is 0
    uint32_t eip;              // offset of the (first) instruction
    uint32_t next;             // offset after the (last) instruction
    uint32_t left;             // instructions from here to the end of the straight run
    uint32_t x[3];             // operands, decoded
    uint8_t kind;
    uint8_t count;             // instructions this record stands for
};

// A straight run ends at a record after which the next record to run is not
// simply the following one: jumps, calls, returns and plain steps.
bool endsRun(uint8_t kind)
{
    return kind == K_CALL || kind == K_JMP || kind == K_RET || kind == K_GOTO || kind == K_PLAIN || kind == K_END;
}

bool isRamWord(uint32_t address)
{
    return address >= VM_RAM_BASE && address <= VM_RAM_LAST_WORD;
}

class DecodedCode
{
public:
    bool current(uint32_t generation, const VmState &vm, const void *const *labels) const
    {
        return m_valid && m_generation == generation && m_codeStart == vm.codeStart && m_codeEnd == vm.codeEnd &&
               m_labels == labels;
    }

    void build(uint32_t generation, const VmState &vm, const uint8_t *image, uint32_t size,
               const void *const *labels);

    const DecodedOp *at(uint32_t eip) const
    {
        if (eip >= m_index.size())
            return nullptr;
        const int32_t i = m_index[eip];
        return i < 0 ? nullptr : &m_ops[size_t(i)];
    }

    void reset() { *this = DecodedCode(); }

private:
    DecodedOp decodeOne(const uint8_t *image, uint32_t size, uint32_t eip) const;

    bool m_valid = false;
    uint32_t m_generation = 0, m_codeStart = 0, m_codeEnd = 0;
    const void *const *m_labels = nullptr;
    std::vector<DecodedOp> m_ops;
    std::vector<int32_t> m_index; // by offset: the record starting there, or -1
};

DecodedOp plainOp(uint32_t eip, uint32_t next)
{
    DecodedOp op{};
    op.kind = K_PLAIN;
    op.eip = eip;
    op.next = next;
    op.count = 1;
    return op;
}

DecodedOp DecodedCode::decodeOne(const uint8_t *image, uint32_t size, uint32_t eip) const
{
    namespace isa = zorv::isa;
    const size_t length = isa::instructionLength(image + eip, size - eip);
    if (length == 0)
        return plainOp(eip, eip + 1);
    const uint32_t next = eip + uint32_t(length);
    const uint8_t opcode = image[eip];
    const isa::InstructionInfo &info = isa::info(opcode);
    DecodedOp op = plainOp(eip, next);
    const uint8_t *p = image + eip + 1;
    bool readsEip = false;
    for (unsigned i = 0; i < info.operandCount; ++i) {
        const isa::Operand kind = info.operands[i];
        if (kind == isa::Operand::Imm) {
            op.x[i] = readU32(p);
            p += 4;
        } else {
            op.x[i] = *p++;
            if (kind == isa::Operand::Reg) {
                if (op.x[i] >= VM_REGISTERS)
                    return op; // faults in the plain step
                readsEip = readsEip || op.x[i] == VM_EIP;
            }
        }
    }
    if (readsEip) {
        // EIP as an operand holds the next instruction's offset; writing it jumps.
        if (opcode == isa::STO && op.x[0] == VM_EIP) {
            op.kind = K_GOTO;
            op.x[0] = op.x[1];
        } else if (opcode == isa::SPVR) {
            op.kind = K_SPVI;
            op.x[0] = next;
        }
        return op;
    }
    switch (opcode) {
#define DECODED_KIND_CASE(name) \
    case isa::name: op.kind = K_##name; break;
        DECODED_KIND_CASE(ADD) DECODED_KIND_CASE(SUB) DECODED_KIND_CASE(MUL) DECODED_KIND_CASE(DIV)
        DECODED_KIND_CASE(SHL) DECODED_KIND_CASE(SHR) DECODED_KIND_CASE(BOR) DECODED_KIND_CASE(AND)
        DECODED_KIND_CASE(FLIP) DECODED_KIND_CASE(REM) DECODED_KIND_CASE(CMP) DECODED_KIND_CASE(LOR)
        DECODED_KIND_CASE(LAND) DECODED_KIND_CASE(LESS) DECODED_KIND_CASE(LEQ) DECODED_KIND_CASE(SUM)
        DECODED_KIND_CASE(DIFF) DECODED_KIND_CASE(PROD) DECODED_KIND_CASE(FRAC) DECODED_KIND_CASE(BWL)
        DECODED_KIND_CASE(BWR) DECODED_KIND_CASE(CAT) DECODED_KIND_CASE(MASK) DECODED_KIND_CASE(XOR)
        DECODED_KIND_CASE(MOD) DECODED_KIND_CASE(NOT) DECODED_KIND_CASE(BNT) DECODED_KIND_CASE(ADDV)
        DECODED_KIND_CASE(SUBV) DECODED_KIND_CASE(MULV) DECODED_KIND_CASE(SHLV) DECODED_KIND_CASE(SHRV)
        DECODED_KIND_CASE(BORV) DECODED_KIND_CASE(ANDV) DECODED_KIND_CASE(XORV) DECODED_KIND_CASE(CPY)
        DECODED_KIND_CASE(STO) DECODED_KIND_CASE(CALL) DECODED_KIND_CASE(JMP) DECODED_KIND_CASE(RET)
        DECODED_KIND_CASE(SPVI) DECODED_KIND_CASE(SPVR) DECODED_KIND_CASE(SRW) DECODED_KIND_CASE(SSVI)
        DECODED_KIND_CASE(SSVR) DECODED_KIND_CASE(SAD) DECODED_KIND_CASE(STOS) DECODED_KIND_CASE(RRUR)
        DECODED_KIND_CASE(RWUI) DECODED_KIND_CASE(RWUR) DECODED_KIND_CASE(NOP)
#undef DECODED_KIND_CASE
    case isa::DIVV:
    case isa::MODV:
        // A division by a constant 0 always faults: leave it to the plain step.
        if (op.x[1] != 0)
            op.kind = opcode == isa::DIVV ? K_DIVV : K_MODV;
        break;
    case isa::RRUI:
        if (isRamWord(op.x[1]))
            op.kind = K_RRUI;
        break;
    case isa::RWUP:
        if (isRamWord(op.x[1]))
            op.kind = K_RWUP;
        break;
    default:
        break; // built-ins, machine instructions, tables: plain steps
    }
    if (op.kind == K_CALL)
        op.x[0] &= 0xFFFF;
    return op;
}

void DecodedCode::build(uint32_t generation, const VmState &vm, const uint8_t *image, uint32_t size,
                        const void *const *labels)
{
    m_valid = true;
    m_generation = generation;
    m_codeStart = vm.codeStart;
    m_codeEnd = vm.codeEnd;
    m_labels = labels;
    m_ops.clear();
    m_index.clear();

    // Instructions start after the vector table; a code section that ends
    // past the image runs plain (the plain step faults where it must).
    const uint32_t first = vm.codeStart + 4 * VEC_COUNT;
    const uint32_t end = vm.codeEnd < size ? vm.codeEnd : size;
    if (!image || first >= end) {
        m_index.clear();
        return;
    }
    m_index.assign(end, -1);
    for (uint32_t eip = first; eip < end;) {
        DecodedOp op = decodeOne(image, size, eip);
        m_index[eip] = int32_t(m_ops.size());
        m_ops.push_back(op);
        eip = op.next;
    }
    DecodedOp sentinel{};
    sentinel.kind = K_END;
    sentinel.eip = m_ops.back().next;
    sentinel.next = sentinel.eip;
    m_ops.push_back(sentinel);

    // Straight-run lengths, from the end back.
    uint32_t left = 0;
    for (size_t i = m_ops.size(); i-- > 0;) {
        DecodedOp &op = m_ops[i];
        if (op.kind == K_END)
            left = 0;
        else if (endsRun(op.kind))
            left = op.count;
        else
            left += op.count;
        op.left = left;
    }
    for (DecodedOp &op : m_ops) {
        op.handler = labels[op.kind];
        if (op.kind == K_JMP) {
            op.target = at(op.x[0]);
            op.other = at(op.x[1]);
        } else if (op.kind == K_GOTO || op.kind == K_CALL) {
            op.target = at(op.x[0]);
        }
    }
}

DecodedCode &decoded()
{
    static DecodedCode code;
    return code;
}

inline uint8_t *slotAddress(VmState &vm, uint32_t slot)
{
    return vm.window + VM_WINDOW_BYTES - 4 - 4 * slot;
}

} // namespace

void decoded_run_reset()
{
    decoded().reset();
}

uint32_t decoded_run_batch(uint32_t maxSteps, const uint8_t *image, uint32_t size)
{
    static const void *const labels[KindCount] = {
#define DECODED_KIND_LABEL(name) &&op_##name,
        DECODED_KINDS(DECODED_KIND_LABEL)
#undef DECODED_KIND_LABEL
    };
    VmState &vm = zorv_vm;
    constexpr uint32_t StopFlags = VM_HALT | VM_SEGV | VM_SUSP;
    if (maxSteps == 0 || (vm.flags & StopFlags) || hal_timers_queued != 0)
        return 0;
    DecodedCode &code = decoded();
    const uint32_t generation = image_generation();
    if (!code.current(generation, vm, labels))
        code.build(generation, vm, image, size, labels);

    uint32_t *const r = vm.regs;
    uint32_t budget = maxSteps;
    uint32_t eip = r[VM_EIP];
    const DecodedOp *op = nullptr;

// Continues with the next record of the straight run.
#define NEXT()               \
    do {                     \
        ++op;                \
        goto *op->handler;   \
    } while (0)
// Starts a straight run at record T (or a plain step at E when T is none):
// the whole run is counted on entry when the budget holds it.
#define ENTER(T, E)                   \
    do {                              \
        const DecodedOp *t_ = (T);    \
        if (!t_) {                    \
            eip = (E);                \
            goto plain;               \
        }                             \
        if (budget < t_->left) {      \
            eip = t_->eip;            \
            goto plain;               \
        }                             \
        budget -= t_->left;           \
        op = t_;                      \
        goto *op->handler;            \
    } while (0)
// The record cannot run fast here (it would fault, or it needs the full
// machine): give back the run's count from here and take the plain step.
#define FALLBACK()            \
    do {                      \
        budget += op->left;   \
        eip = op->eip;        \
        goto plain;           \
    } while (0)
#define SLOT(k, s)                                                 \
    const uint64_t s = uint64_t(r[VM_EBP]) + (k);                  \
    if (__builtin_expect(s >= VM_STACK_WORDS, 0))                  \
        FALLBACK();

dispatch:
    ENTER(code.at(eip), eip);

plain:
    // One plain step at eip, counted here.
    r[VM_EIP] = eip;
    if (budget == 0)
        return maxSteps;
    --budget;
    vm_step_in(image, size);
    if ((vm.flags & StopFlags) || hal_timers_queued != 0)
        return maxSteps - budget;
    eip = r[VM_EIP];
    goto dispatch;

op_PLAIN:
    // Counted with its run; the run ends here.
    r[VM_EIP] = op->eip;
    vm_step_in(image, size);
    if ((vm.flags & StopFlags) || hal_timers_queued != 0)
        return maxSteps - budget;
    eip = r[VM_EIP];
    goto dispatch;

op_END:
    eip = op->eip;
    goto plain;

#define OP_INTO_A(name, EXPR)                          \
    op_##name : {                                      \
        const uint32_t x = r[op->x[0]], y = r[op->x[1]]; \
        r[op->x[0]] = (EXPR);                          \
        NEXT();                                        \
    }
#define OP_INTO_EAX(name, EXPR)                        \
    op_##name : {                                      \
        const uint32_t x = r[op->x[0]], y = r[op->x[1]]; \
        r[VM_EAX] = (EXPR);                            \
        NEXT();                                        \
    }
#define OP_IMM(name, EXPR)                             \
    op_##name : {                                      \
        const uint32_t x = r[op->x[0]], y = op->x[1];  \
        r[op->x[0]] = (EXPR);                          \
        NEXT();                                        \
    }
#define OP_DIVIDE(name, INTO, OPERATOR)                   \
    op_##name : {                                         \
        const uint32_t x = r[op->x[0]], y = r[op->x[1]];  \
        if (__builtin_expect(y == 0, 0))                  \
            FALLBACK();                                   \
        r[INTO] = x OPERATOR y;                           \
        NEXT();                                           \
    }

    OP_INTO_A(ADD, x + y)
    OP_INTO_A(SUB, x - y)
    OP_INTO_A(MUL, x * y)
    OP_DIVIDE(DIV, op->x[0], /)
    OP_INTO_A(SHL, x << (y & 31))
    OP_INTO_A(SHR, x >> (y & 31))
    OP_INTO_A(BOR, x | y)
    OP_INTO_A(AND, x & y)
    OP_INTO_A(FLIP, x ^ y)
    OP_DIVIDE(REM, op->x[0], %)

    OP_INTO_EAX(CMP, uint32_t(x == y))
    OP_INTO_EAX(LOR, uint32_t(x != 0 || y != 0))
    OP_INTO_EAX(LAND, uint32_t(x != 0 && y != 0))
    OP_INTO_EAX(LESS, uint32_t(x < y))
    OP_INTO_EAX(LEQ, uint32_t(x <= y))

    OP_INTO_EAX(SUM, x + y)
    OP_INTO_EAX(DIFF, x - y)
    OP_INTO_EAX(PROD, x * y)
    OP_DIVIDE(FRAC, VM_EAX, /)
    OP_INTO_EAX(BWL, x << (y & 31))
    OP_INTO_EAX(BWR, x >> (y & 31))
    OP_INTO_EAX(CAT, x | y)
    OP_INTO_EAX(MASK, x & y)
    OP_INTO_EAX(XOR, x ^ y)
    OP_DIVIDE(MOD, VM_EAX, %)

    OP_IMM(ADDV, x + y)
    OP_IMM(SUBV, x - y)
    OP_IMM(MULV, x * y)
    OP_IMM(DIVV, x / y) // y is not 0: decoded so
    OP_IMM(SHLV, x << (y & 31))
    OP_IMM(SHRV, x >> (y & 31))
    OP_IMM(BORV, x | y)
    OP_IMM(ANDV, x & y)
    OP_IMM(XORV, x ^ y)
    OP_IMM(MODV, x % y)

#undef OP_INTO_A
#undef OP_INTO_EAX
#undef OP_IMM
#undef OP_DIVIDE

op_NOT:
    r[VM_EAX] = ~r[op->x[0]];
    NEXT();
op_BNT:
    r[VM_EAX] = r[op->x[0]] == 0;
    NEXT();
op_CPY:
    r[op->x[0]] = r[op->x[1]];
    NEXT();
op_STO:
    r[op->x[0]] = op->x[1];
    NEXT();
op_NOP:
    NEXT();

op_GOTO:
    ENTER(op->target, op->x[0]);

op_JMP:
    if (r[VM_EAX] != 0)
        ENTER(op->target, op->x[0]);
    ENTER(op->other, op->x[1]);

op_CALL: {
    const uint32_t esp = r[VM_ESP], n = op->x[1];
    if (__builtin_expect(n > esp || esp - n >= VM_STACK_WORDS - 1, 0))
        FALLBACK();
    const uint32_t ebp = esp - n;
    writeU32(slotAddress(vm, ebp + 1), op->next);
    r[VM_EBP] = ebp;
    ENTER(op->target, op->x[0]);
}

op_RET: {
    const uint32_t ebp = r[VM_EBP];
    if (__builtin_expect(ebp >= VM_STACK_WORDS - 1, 0))
        FALLBACK();
    const uint32_t returnAddress = readU32(slotAddress(vm, ebp + 1));
    if (__builtin_expect(returnAddress == 0xFFFFFFFFu, 0))
        FALLBACK(); // an interrupt's return restores more
    r[VM_ESP] = ebp;
    r[VM_EBP] = readU32(slotAddress(vm, ebp));
    ENTER(code.at(returnAddress), returnAddress);
}

op_SPVI: {
    const uint32_t esp = r[VM_ESP];
    if (__builtin_expect(esp >= VM_STACK_WORDS - 1, 0))
        FALLBACK();
    writeU32(slotAddress(vm, esp), op->x[0]);
    r[VM_ESP] = esp + 1;
    NEXT();
}
op_SPVR: {
    const uint32_t esp = r[VM_ESP];
    if (__builtin_expect(esp >= VM_STACK_WORDS - 1, 0))
        FALLBACK();
    writeU32(slotAddress(vm, esp), r[op->x[0]]);
    r[VM_ESP] = esp + 1;
    NEXT();
}
op_SRW: {
    const uint32_t esp = r[VM_ESP], n = op->x[0];
    if (__builtin_expect(n > esp, 0))
        FALLBACK();
    r[VM_ESP] = esp - n;
    NEXT();
}
op_SSVI: {
    SLOT(op->x[0], s)
    const uint32_t value = op->x[1];
    writeU32(slotAddress(vm, uint32_t(s)), value);
    r[VM_EAX] = value;
    NEXT();
}
op_SSVR: {
    SLOT(op->x[0], s)
    const uint32_t value = r[op->x[1]];
    writeU32(slotAddress(vm, uint32_t(s)), value);
    r[VM_EAX] = value;
    NEXT();
}
op_SAD: {
    SLOT(op->x[1], s)
    r[op->x[0]] = 0x20000300u - 4u * (uint32_t(s) + 1u);
    NEXT();
}
op_STOS: {
    SLOT(op->x[1], s)
    r[op->x[0]] = readU32(slotAddress(vm, uint32_t(s)));
    NEXT();
}
op_RRUI:
    r[op->x[0]] = readU32(vm.window + (op->x[1] - VM_RAM_BASE));
    NEXT();
op_RRUR: {
    const uint32_t address = r[op->x[1]];
    if (__builtin_expect(!isRamWord(address), 0))
        FALLBACK();
    r[op->x[0]] = readU32(vm.window + (address - VM_RAM_BASE));
    NEXT();
}
op_RWUI: {
    const uint32_t address = r[op->x[0]];
    if (__builtin_expect(!isRamWord(address), 0))
        FALLBACK();
    writeU32(vm.window + (address - VM_RAM_BASE), op->x[1]);
    r[VM_EAX] = op->x[1];
    NEXT();
}
op_RWUR: {
    const uint32_t address = r[op->x[0]];
    if (__builtin_expect(!isRamWord(address), 0))
        FALLBACK();
    const uint32_t value = r[op->x[1]];
    writeU32(vm.window + (address - VM_RAM_BASE), value);
    r[VM_EAX] = value;
    NEXT();
}
op_RWUP: {
    const uint32_t value = r[op->x[0]];
    writeU32(vm.window + (op->x[1] - VM_RAM_BASE), value);
    r[VM_EAX] = value;
    NEXT();
}

#undef NEXT
#undef ENTER
#undef FALLBACK
#undef SLOT
}
