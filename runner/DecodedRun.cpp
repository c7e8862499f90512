#include "DecodedRun.h"

#include "ConsoleEvents.h"
#include "ImageStore.h"
#include "InstructionSet.h"
#include "Machine.h"
#include "MachineHooks.h"
#include "MachineStep.h"
#include "WordOperations.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

using zorv::isa::readU32;
using zorv::isa::writeU32;
namespace word = zorv::isa::word;

namespace {

// Register-to-register operations by family: name, result (its function in
// WordOperations.h, of x and y), whether y divides (a zero y faults).
#define DECODED_EAX_OPS(X)                                                                          \
    X(CMP, equal, 0) X(LOR, logicalOr, 0) X(LAND, logicalAnd, 0) X(LESS, less, 0)                   \
    X(LEQ, lessOrEqual, 0) X(SUM, add, 0) X(DIFF, subtract, 0) X(PROD, multiply, 0)                 \
    X(FRAC, divide, 1) X(BWL, shiftLeft, 0) X(BWR, shiftRight, 0) X(CAT, bitOr, 0)                  \
    X(MASK, bitAnd, 0) X(XOR, bitXor, 0) X(MOD, remainder, 1)
#define DECODED_A_OPS(X)                                                                            \
    X(ADD, add, 0) X(SUB, subtract, 0) X(MUL, multiply, 0) X(DIV, divide, 1)                        \
    X(SHL, shiftLeft, 0) X(SHR, shiftRight, 0) X(BOR, bitOr, 0) X(AND, bitAnd, 0)                   \
    X(FLIP, bitXor, 0) X(REM, remainder, 1)

// The handlers of the run loop. Every record has one: first the plain
// instructions, then GOTO (`sto %EIP, imm`), PLAIN (run by the plain step:
// built-ins, machine instructions, unknown opcodes, anything with an odd
// operand) and END (the end of the decoded code), then the fused sequences
// (see fuse()).
#define DECODED_KINDS(X)                                                                       \
    X(ADD) X(SUB) X(MUL) X(DIV) X(SHL) X(SHR) X(BOR) X(AND) X(FLIP) X(REM)                     \
    X(CMP) X(LOR) X(LAND) X(LESS) X(LEQ)                                                       \
    X(SUM) X(DIFF) X(PROD) X(FRAC) X(BWL) X(BWR) X(CAT) X(MASK) X(XOR) X(MOD)                  \
    X(NOT) X(BNT)                                                                              \
    X(ADDV) X(SUBV) X(MULV) X(DIVV) X(SHLV) X(SHRV) X(BORV) X(ANDV) X(XORV) X(MODV)            \
    X(CPY) X(STO) X(CALL) X(JMP) X(RET) X(SPVI) X(SPVR) X(SRW) X(SSVI) X(SSVR) X(SAD) X(STOS)  \
    X(RRUI) X(RRUR) X(RWUI) X(RWUR) X(RWUP) X(NOP)                                             \
    X(GOTO) X(GOTO_RET) X(PLAIN) X(END)                                                                    \
    X(INC) X(INC_GOTO) X(PUSH_RI) X(LOAD_PUSH) X(MOVE) X(PUSH_MOVE) X(SRW_GOTO)       \
    X(MOVE_SRW_GOTO) X(LOAD_GOTO) X(LOAD_RET) X(LOAD_PUSH2)

// Fused forms of the operations: a head that sets both operand registers,
// the operation, then for EAX operations a tail. Heads: K (sto), SK (stos and
// sto, either order), CK (cpy, sto), LL (stos, stos), CL (cpy, stos). Tails:
// none, J (jump on EAX), NJ (`bnt %EAX` and a jump), S (store EAX into a
// frame slot), P (push EAX). For EAX operations each head also has a V form
// for the way the compiler writes it: the operation takes the values the
// head set (`op c,b`, or `op p,b` after K), so they are not read back.
#define DECODED_HEAD_FORMS(X, head, name) \
    X(head##_##name) X(head##J_##name) X(head##NJ_##name) X(head##S_##name) X(head##P_##name)
#define DECODED_EAX_FORMS(X, name)                                                    \
    DECODED_HEAD_FORMS(X, K, name) DECODED_HEAD_FORMS(X, SK, name) DECODED_HEAD_FORMS(X, CK, name) \
    DECODED_HEAD_FORMS(X, LL, name) DECODED_HEAD_FORMS(X, CL, name)                               \
    DECODED_HEAD_FORMS(X, KV, name) DECODED_HEAD_FORMS(X, SKV, name) DECODED_HEAD_FORMS(X, CKV, name) \
    DECODED_HEAD_FORMS(X, LLV, name) DECODED_HEAD_FORMS(X, CLV, name)
// Operations into their first register: the five heads, then stos OP ssvr.
#define DECODED_A_FORMS(X, name) X(KA_##name) X(SKA_##name) X(CKA_##name) X(LLA_##name) X(CLA_##name) X(SAS_##name)

enum Kind : uint16_t {
#define DECODED_KIND_ENUM(name) K_##name,
    DECODED_KINDS(DECODED_KIND_ENUM)
#define DECODED_EAX_KIND_ENUM(name, operation, divides) DECODED_EAX_FORMS(DECODED_KIND_ENUM, name)
#define DECODED_A_KIND_ENUM(name, operation, divides) DECODED_A_FORMS(DECODED_KIND_ENUM, name)
    DECODED_EAX_OPS(DECODED_EAX_KIND_ENUM)
    DECODED_A_OPS(DECODED_A_KIND_ENUM)
#undef DECODED_EAX_KIND_ENUM
#undef DECODED_A_KIND_ENUM
#undef DECODED_KIND_ENUM
    KindCount
};

// The offsets of the fused forms of one operation from its first form:
// head * TailCount + tail for EAX operations, the head for the others.
enum Head : uint16_t { H_K, H_SK, H_CK, H_LL, H_CL, HeadCount };
enum Tail : uint16_t { T_NONE, T_J, T_NJ, T_S, T_P, TailCount };
constexpr uint16_t F_SAS = HeadCount;
// An EAX operation's forms: the five heads with each tail, then their V forms.
constexpr uint16_t EaxFormCount = 2 * HeadCount * TailCount;

struct DecodedOp {
    const void *handler;
    const DecodedOp *target;   // jump or call target when it is a decoded boundary
    const DecodedOp *other;    // a jump's target when EAX is 0
    uint32_t targetEip;        // the offsets of both targets
    uint32_t otherEip;
    uint32_t eip;              // offset of the (first) instruction
    uint32_t next;             // offset after the (last) instruction
    uint32_t left;             // instructions from here to the end of the straight run
    uint32_t need;             // frame slots this record reads or writes (highest slot + 1)
    uint32_t runNeed;          // the same from here to the end of the straight run
    uint32_t x[8];             // operands, decoded (fused forms: see fuse())
    uint16_t kind;
    uint16_t count;            // instructions this record stands for
    uint16_t follows;          // Follows bits: which targets are the next record
};

// A jump to the record that follows the jumping one continues at op + 1
// instead of the target pointer read from the record: the next record's
// address then does not wait for that read, which otherwise every record
// after the jump depends on.
enum Follows : uint16_t { TargetFollows = 1, OtherFollows = 2 };

// A straight run ends at a record after which the next record to run is not
// simply the following one: jumps, calls, returns and plain steps.
bool isJump(uint16_t kind);

bool endsRun(uint16_t kind)
{
    return kind == K_CALL || kind == K_RET || kind == K_GOTO || kind == K_GOTO_RET || kind == K_INC_GOTO ||
           kind == K_SRW_GOTO || kind == K_MOVE_SRW_GOTO || kind == K_LOAD_GOTO || kind == K_LOAD_RET ||
           kind == K_PLAIN || kind == K_END || isJump(kind);
}

constexpr uint16_t EaxOpKinds[] = {
#define DECODED_EAX_FIRST(name, operation, divides) K_K_##name,
    DECODED_EAX_OPS(DECODED_EAX_FIRST)
#undef DECODED_EAX_FIRST
};
constexpr uint16_t EaxOps[] = {
#define DECODED_EAX_PLAIN(name, operation, divides) K_##name,
    DECODED_EAX_OPS(DECODED_EAX_PLAIN)
#undef DECODED_EAX_PLAIN
};
constexpr uint16_t AOpKinds[] = {
#define DECODED_A_FIRST(name, operation, divides) K_KA_##name,
    DECODED_A_OPS(DECODED_A_FIRST)
#undef DECODED_A_FIRST
};
constexpr uint16_t AOps[] = {
#define DECODED_A_PLAIN(name, operation, divides) K_##name,
    DECODED_A_OPS(DECODED_A_PLAIN)
#undef DECODED_A_PLAIN
};

// The index of a plain kind in one of the operation lists, or -1.
template <size_t N>
int indexIn(const uint16_t (&list)[N], uint16_t kind)
{
    for (size_t i = 0; i < N; ++i)
        if (list[i] == kind)
            return int(i);
    return -1;
}

bool isJump(uint16_t kind)
{
    if (kind == K_JMP)
        return true;
    for (uint16_t first : EaxOpKinds) {
        if (kind >= first && kind < first + EaxFormCount) {
            const uint16_t tail = (kind - first) % TailCount;
            return tail == T_J || tail == T_NJ;
        }
    }
    return false;
}

// The operand fields of a record that name frame slots (see fuse()): the
// build turns them into byte offsets from the frame's slot 0.
struct SlotFields {
    unsigned count = 0;
    unsigned field[3] = {};
    void add(unsigned f) { field[count++] = f; }
};

void addHeadSlots(SlotFields &slots, unsigned head)
{
    if (head == H_SK)
        slots.add(1);
    else if (head == H_LL)
        slots.add(1), slots.add(3);
    else if (head == H_CL)
        slots.add(3);
}

SlotFields slotFields(uint16_t kind)
{
    SlotFields slots;
    switch (kind) {
    case K_STOS: case K_INC: case K_INC_GOTO: case K_LOAD_PUSH: case K_LOAD_GOTO: case K_LOAD_RET:
        slots.add(1);
        return slots;
    case K_SSVI: case K_SSVR:
        slots.add(0);
        return slots;
    case K_MOVE: case K_PUSH_MOVE: case K_MOVE_SRW_GOTO:
        slots.add(1), slots.add(2);
        return slots;
    case K_LOAD_PUSH2:
        slots.add(1), slots.add(4);
        return slots;
    default:
        break;
    }
    for (uint16_t first : EaxOpKinds) {
        if (kind >= first && kind < first + EaxFormCount) {
            addHeadSlots(slots, (kind - first) / TailCount % HeadCount);
            if ((kind - first) % TailCount == T_S)
                slots.add(6);
            return slots;
        }
    }
    for (uint16_t first : AOpKinds) {
        if (kind >= first && kind <= first + F_SAS) {
            if (kind - first == F_SAS)
                slots.add(1), slots.add(6);
            else
                addHeadSlots(slots, kind - first);
            return slots;
        }
    }
    return slots;
}

bool isRamWord(uint32_t address)
{
    return address >= VM_RAM_BASE && address <= VM_RAM_LAST_WORD;
}

// The record index as the run loop reads it: plain pointers the loop keeps
// in registers. The records do not change during a batch: the image (like
// the `image` pointer a batch is given) changes only between batches.
struct RecordIndex {
    const int32_t *index;
    const DecodedOp *ops;
    uint32_t size;

    const DecodedOp *at(uint32_t eip) const
    {
        if (eip >= size)
            return nullptr;
        const int32_t i = index[eip];
        return i < 0 ? nullptr : ops + i;
    }
};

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

    RecordIndex records() const { return {m_index.data(), m_ops.data(), uint32_t(m_index.size())}; }

private:
    DecodedOp decodeOne(const uint8_t *image, uint32_t size, uint32_t eip) const;
    static size_t fuse(const std::vector<DecodedOp> &plain, size_t i, const std::vector<bool> &entry,
                       DecodedOp &fused);

    bool m_valid = false;
    uint32_t m_generation = 0, m_codeStart = 0, m_codeEnd = 0;
    const void *const *m_labels = nullptr;
    std::vector<DecodedOp> m_ops;
    std::vector<int32_t> m_index; // by offset: the record starting there, or -1
    std::vector<DecodedOp> m_exits; // targets that start no record (see build())
};

// Registers a fused record may write: the fused handlers check the frame
// slots once, up front, so EBP and ESP must stay as they are.
bool scratch(uint32_t reg)
{
    return reg < VM_EIP;
}

bool isLoad(const DecodedOp &op)
{
    return op.kind == K_STOS && scratch(op.x[0]);
}

bool isConstant(const DecodedOp &op)
{
    return op.kind == K_STO && scratch(op.x[0]);
}

// Fuses the frequent sequences the compiler emits that start at plain[i]
// into `fused` and returns the instructions it stands for (1: none fused).
// Operands of the fused forms:
//   heads (then op p,q: x4 p, x5 q)
//     K    (sto b,imm)                         x2 b, x3 imm
//     SK   (stos c,k1; sto b,imm)              x0 c, x1 k1, x2 b, x3 imm
//     CK   (cpy c,d; sto b,imm)                x0 c, x1 d, x2 b, x3 imm
//     LL   (stos c,k1; stos b,k2)              x0 c, x1 k1, x2 b, x3 k2
//     CL   (cpy c,d; stos b,k2)                x0 c, x1 d, x2 b, x3 k2
//   tails of EAX operations
//     S    (ssvr k2,%EAX)                      x6 k2
//     P    (spvr %EAX)
//     J/NJ ([bnt %EAX;] jmp t,f)               targetEip t, otherEip f
//   SAS    (stos c,k1; op p,q; ssvr k2,s)      x0 c, x1 k1, x4 p, x5 q, x6 k2, x7 s
//   INC    (stos a,k; cpy b,a; addv b,v; ssvr k,b; subv b,v; cpy a,b), or
//          the same with subv first: x0 a, x1 k, x2 b, x3 the first step (v or -v);
//          INC_GOTO adds a `sto %EIP, t`: targetEip t
//   MOVE   (stos a,k; ssvr k2,b)               x0 a, x1 k, x2 k2, x3 b
//   PUSH_RI (spvr r; spvi imm)                 x0 r, x1 imm
//   LOAD_PUSH (stos a,k; spvr b)               x0 a, x1 k, x2 b
//   LOAD_PUSH2 (LOAD_PUSH; stos c,k2; spvr d)  LOAD_PUSH's, x3 c, x4 k2, x5 d
//   PUSH_MOVE (spvi imm; stos a,k; ssvr k2,b)  x0 a, x1 k, x2 k2, x3 b, x4 imm
//   SRW_GOTO (srw n; sto %EIP, t)              x0 n, targetEip t
//   MOVE_SRW_GOTO (MOVE; srw n; sto %EIP, t)   MOVE's, x4 n, targetEip t
//   LOAD_GOTO (stos a,k; sto %EIP, t)          x0 a, x1 k, targetEip t; LOAD_RET
//          when t is a `ret` (a `return` of a frame slot), standing for it too
size_t DecodedCode::fuse(const std::vector<DecodedOp> &plain, size_t i, const std::vector<bool> &entry,
                         DecodedOp &fused)
{
    const size_t available = plain.size() - i;
    auto spans = [&](size_t n) {
        if (n > available)
            return false;
        for (size_t j = 1; j < n; ++j)
            if (entry[plain[i + j].eip])
                return false;
        return true;
    };
    auto take = [&](size_t n, uint16_t kind) {
        fused.kind = kind;
        fused.count = uint16_t(n);
        fused.next = plain[i + n - 1].next;
        fused.target = fused.other = nullptr;
        fused.need = 0;
        for (size_t j = 0; j < n; ++j)
            fused.need = std::max(fused.need, plain[i + j].need);
        return n;
    };
    const DecodedOp &first = plain[i];

    if (isLoad(first) && spans(6)) {
        const DecodedOp &copy = plain[i + 1], &step = plain[i + 2], &store = plain[i + 3],
                        &back = plain[i + 4], &result = plain[i + 5];
        const uint32_t a = first.x[0], k = first.x[1], b = copy.x[0];
        const bool up = step.kind == K_ADDV && back.kind == K_SUBV;
        const bool down = step.kind == K_SUBV && back.kind == K_ADDV;
        if (copy.kind == K_CPY && scratch(b) && copy.x[1] == a && (up || down) && step.x[0] == b &&
            back.x[0] == b && step.x[1] == back.x[1] && store.kind == K_SSVR && store.x[0] == k &&
            store.x[1] == b && result.kind == K_CPY && result.x[0] == a && result.x[1] == b) {
            fused.x[0] = a;
            fused.x[1] = k;
            fused.x[2] = b;
            fused.x[3] = up ? step.x[1] : word::subtract(0, step.x[1]);
            if (spans(7) && plain[i + 6].kind == K_GOTO) {
                fused.targetEip = plain[i + 6].targetEip;
                return take(7, K_INC_GOTO);
            }
            return take(6, K_INC);
        }
    }

    // head OP [tail]
    // Without -O the compiler loads an operation's first operand through
    // the register of the second (`stos a,k` or `sto a,imm`, then `cpy b,a`)
    // and then loads a again: the three set what loading b directly and the
    // third set, so the head takes them as those two.
    size_t lead = 0;
    DecodedOp through = first;
    if ((isLoad(first) || isConstant(first)) && spans(3)) {
        const DecodedOp &copy = plain[i + 1], &reload = plain[i + 2];
        if (copy.kind == K_CPY && scratch(copy.x[0]) && copy.x[1] == first.x[0] && copy.x[0] != first.x[0] &&
            (isLoad(reload) || isConstant(reload)) && reload.x[0] == first.x[0]) {
            through.x[0] = copy.x[0];
            lead = 1;
        }
    }
    Head head = H_K;
    size_t headLength = 0;
    if (available > 1 + lead) {
        const DecodedOp &one = through, &two = plain[i + 1 + lead];
        headLength = 2 + lead;
        fused.x[0] = one.x[0];
        fused.x[1] = one.x[1];
        fused.x[2] = two.x[0];
        fused.x[3] = two.x[1];
        if (isLoad(one) && isConstant(two)) {
            head = H_SK;
        } else if (isConstant(one) && isLoad(two) && one.x[0] != two.x[0]) {
            head = H_SK; // the same writes in the other order
            fused.x[0] = two.x[0];
            fused.x[1] = two.x[1];
            fused.x[2] = one.x[0];
            fused.x[3] = one.x[1];
        } else if (one.kind == K_CPY && scratch(one.x[0]) && isConstant(two) &&
                   one.x[1] != two.x[0]) {
            // (A copy from the constant's register would not read the same
            // when a zero divisor sends the record back to its first step.)
            head = H_CK;
        } else if (isLoad(one) && isLoad(two)) {
            head = H_LL;
        } else if (one.kind == K_CPY && scratch(one.x[0]) && isLoad(two) && one.x[1] != two.x[0]) {
            head = H_CL; // (the copy's source is not the load's register: see CK)
        } else {
            headLength = 0;
        }
    }
    if (headLength == 0 && isConstant(first)) {
        head = H_K;
        headLength = 1;
        fused.x[2] = first.x[0];
        fused.x[3] = first.x[1];
    }
    if (headLength != 0 && spans(headLength + 1)) {
        const DecodedOp &operation = plain[i + headLength];
        fused.x[4] = operation.x[0];
        fused.x[5] = operation.x[1];
        const size_t n = headLength + 1;
        const int eax = indexIn(EaxOps, operation.kind);
        if (eax >= 0) {
            // The V form when the operation takes what the head set.
            const bool takesHead = head == H_K ? fused.x[5] == fused.x[2] && fused.x[4] != fused.x[2]
                                               : fused.x[4] == fused.x[0] && fused.x[5] == fused.x[2] &&
                                                     fused.x[0] != fused.x[2];
            const uint16_t base = EaxOpKinds[eax] + (head + (takesHead ? HeadCount : 0)) * TailCount;
            const DecodedOp *tail = n < available ? &plain[i + n] : nullptr;
            const DecodedOp *tail2 = n + 1 < available ? &plain[i + n + 1] : nullptr;
            if (tail && tail->kind == K_JMP && spans(n + 1)) {
                fused.targetEip = tail->targetEip;
                fused.otherEip = tail->otherEip;
                return take(n + 1, base + T_J);
            }
            if (tail && tail2 && tail->kind == K_BNT && tail->x[0] == VM_EAX && tail2->kind == K_JMP &&
                spans(n + 2)) {
                fused.targetEip = tail2->targetEip;
                fused.otherEip = tail2->otherEip;
                return take(n + 2, base + T_NJ);
            }
            if (tail && tail->kind == K_SSVR && tail->x[1] == VM_EAX && spans(n + 1)) {
                fused.x[6] = tail->x[0];
                return take(n + 1, base + T_S);
            }
            if (tail && tail->kind == K_SPVR && tail->x[0] == VM_EAX && spans(n + 1))
                return take(n + 1, base + T_P);
            return take(n, base + T_NONE);
        }
        const int into = indexIn(AOps, operation.kind);
        if (into >= 0 && scratch(operation.x[0]))
            return take(n, AOpKinds[into] + head);
    }
    fused = first;

    if (isLoad(first) && spans(3)) {
        const DecodedOp &operation = plain[i + 1], &store = plain[i + 2];
        const int into = indexIn(AOps, operation.kind);
        if (into >= 0 && scratch(operation.x[0]) && store.kind == K_SSVR) {
            fused.x[4] = operation.x[0];
            fused.x[5] = operation.x[1];
            fused.x[6] = store.x[0];
            fused.x[7] = store.x[1];
            return take(3, AOpKinds[into] + F_SAS);
        }
    }
    if (isLoad(first) && spans(2) && plain[i + 1].kind == K_SSVR) {
        fused.x[2] = plain[i + 1].x[0];
        fused.x[3] = plain[i + 1].x[1];
        // The last assignment of a block with locals, which ends the block
        // and goes back to the loop's test.
        if (spans(4) && plain[i + 2].kind == K_SRW && plain[i + 3].kind == K_GOTO) {
            fused.x[4] = plain[i + 2].x[0];
            fused.targetEip = plain[i + 3].targetEip;
            return take(4, K_MOVE_SRW_GOTO);
        }
        return take(2, K_MOVE);
    }
    if (isLoad(first) && spans(2) && plain[i + 1].kind == K_GOTO) {
        fused.targetEip = plain[i + 1].targetEip;
        return take(2, K_LOAD_GOTO);
    }
    if (isLoad(first) && spans(2) && plain[i + 1].kind == K_SPVR) {
        fused.x[2] = plain[i + 1].x[0];
        // Two arguments of a call, one after the other.
        if (spans(4) && isLoad(plain[i + 2]) && plain[i + 3].kind == K_SPVR) {
            fused.x[3] = plain[i + 2].x[0];
            fused.x[4] = plain[i + 2].x[1];
            fused.x[5] = plain[i + 3].x[0];
            return take(4, K_LOAD_PUSH2);
        }
        return take(2, K_LOAD_PUSH);
    }
    if (first.kind == K_SPVR && spans(2) && plain[i + 1].kind == K_SPVI) {
        fused.x[1] = plain[i + 1].x[0];
        return take(2, K_PUSH_RI);
    }
    // A block's local set from another value, and a block left by a jump.
    if (first.kind == K_SPVI && spans(3) && isLoad(plain[i + 1]) && plain[i + 2].kind == K_SSVR) {
        fused.x[4] = first.x[0];
        fused.x[0] = plain[i + 1].x[0];
        fused.x[1] = plain[i + 1].x[1];
        fused.x[2] = plain[i + 2].x[0];
        fused.x[3] = plain[i + 2].x[1];
        return take(3, K_PUSH_MOVE);
    }
    if (first.kind == K_SRW && spans(2) && plain[i + 1].kind == K_GOTO) {
        fused.targetEip = plain[i + 1].targetEip;
        return take(2, K_SRW_GOTO);
    }
    fused = first;
    return 1;
}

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
            op.targetEip = op.x[1];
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
        if (!word::divisionFaults(op.x[1]))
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
    // Within a straight run the frame base stays put (see ENTER): an
    // instruction that writes EBP takes the plain step.
    switch (op.kind) {
    case K_ADD: case K_SUB: case K_MUL: case K_DIV: case K_SHL: case K_SHR: case K_BOR: case K_AND:
    case K_FLIP: case K_REM: case K_ADDV: case K_SUBV: case K_MULV: case K_DIVV: case K_SHLV: case K_SHRV:
    case K_BORV: case K_ANDV: case K_XORV: case K_MODV: case K_CPY: case K_STO: case K_SAD: case K_STOS:
    case K_RRUI: case K_RRUR:
        if (op.x[0] == VM_EBP)
            op.kind = K_PLAIN;
        break;
    default:
        break;
    }
    if (op.kind == K_STOS || op.kind == K_SAD)
        op.need = op.x[1] + 1;
    else if (op.kind == K_SSVI || op.kind == K_SSVR)
        op.need = op.x[0] + 1;
    if (op.kind == K_CALL)
        op.targetEip = op.x[0] & 0xFFFF;
    else if (op.kind == K_GOTO || op.kind == K_JMP)
        op.targetEip = op.x[0];
    if (op.kind == K_JMP)
        op.otherEip = op.x[1];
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
    m_exits.clear();

    // Instructions start after the vector table; a code section that ends
    // past the image runs plain (the plain step faults where it must).
    const uint32_t first = vm.codeStart + 4 * VEC_COUNT;
    const uint32_t end = vm.codeEnd < size ? vm.codeEnd : size;
    if (!image || first >= end) {
        m_index.clear();
        return;
    }
    m_index.assign(end, -1);
    // First one record per instruction; a run of bytes that start no
    // instruction is one plain record (the plain step faults on its first).
    std::vector<DecodedOp> &ops = m_ops;
    for (uint32_t eip = first; eip < end;) {
        DecodedOp op = decodeOne(image, size, eip);
        if (op.kind == K_PLAIN && op.next == eip + 1) {
            while (op.next < end && zorv::isa::instructionLength(image + op.next, size - op.next) == 0)
                ++op.next;
        }
        ops.push_back(op);
        eip = op.next;
    }
    // Offsets that static jumps, calls, returns and the vectors lead to: a
    // fused record may start at one but never span one.
    std::vector<bool> entry(end, false);
    auto mark = [&entry](uint32_t eip) {
        if (eip < entry.size())
            entry[eip] = true;
    };
    for (uint32_t vector : vm.vectors)
        mark(vector);
    for (const DecodedOp &op : ops) {
        if (op.kind == K_JMP || op.kind == K_GOTO || op.kind == K_CALL) {
            mark(op.targetEip);
            mark(op.otherEip);
        }
        if (op.kind == K_CALL || op.kind == K_PLAIN)
            mark(op.next);
    }
    // Then fused in place (a record only reads the ones at and after it).
    // A record that continues straight takes the `nop`s after it along.
    constexpr uint16_t MaxCount = 60000;
    size_t kept = 0;
    for (size_t i = 0; i < ops.size();) {
        DecodedOp op = ops[i];
        size_t count = fuse(ops, i, entry, op);
        while (!endsRun(op.kind) && i + count < ops.size() && ops[i + count].kind == K_NOP &&
               !entry[ops[i + count].eip] && op.count < MaxCount) {
            op.next = ops[i + count].next;
            ++op.count;
            ++count;
        }
        m_index[op.eip] = int32_t(kept);
        ops[kept++] = op;
        i += count;
    }
    ops.resize(kept);
    DecodedOp sentinel{};
    sentinel.kind = K_END;
    sentinel.eip = m_ops.back().next;
    sentinel.next = sentinel.eip;
    m_ops.push_back(sentinel);

    // A jump to a `ret` (every `return` jumps to the function's end) runs
    // the return at once; it stands for both instructions.
    for (DecodedOp &op : m_ops) {
        const DecodedOp *target = op.kind == K_GOTO || op.kind == K_LOAD_GOTO ? at(op.targetEip) : nullptr;
        if (target && target->kind == K_RET) {
            op.kind = op.kind == K_GOTO ? K_GOTO_RET : K_LOAD_RET;
            ++op.count;
        }
    }
    // Slot operands become byte offsets from the frame (slot k lies 4k bytes
    // below slot 0); the slots they name are the record's need.
    for (DecodedOp &op : m_ops) {
        const SlotFields slots = slotFields(op.kind);
        uint32_t need = 0;
        for (unsigned i = 0; i < slots.count; ++i) {
            uint32_t &k = op.x[slots.field[i]];
            need = std::max(need, k + 1);
            k = 0u - 4u * k;
        }
        if (op.kind == K_SAD) // reads the slot's address, not the slot
            need = op.x[1] + 1;
        assert(need == op.need);
        (void)need;
    }
    // Straight-run lengths and frame needs, from the end back.
    uint32_t left = 0, need = 0;
    for (size_t i = m_ops.size(); i-- > 0;) {
        DecodedOp &op = m_ops[i];
        if (op.kind == K_END) {
            left = need = 0;
        } else if (endsRun(op.kind)) {
            left = op.count;
            need = op.need;
        } else {
            left += op.count;
            need = std::max(need, op.need);
        }
        op.left = left;
        op.runNeed = need;
    }
    // Jump and call targets: their records, or for an offset that starts
    // none an END record of its own (which takes the plain step there), so
    // the run loop never meets a missing target.
    auto hasTargets = [](const DecodedOp &op) {
        return op.kind == K_GOTO || op.kind == K_GOTO_RET || op.kind == K_CALL || op.kind == K_INC_GOTO ||
               op.kind == K_SRW_GOTO || op.kind == K_MOVE_SRW_GOTO || op.kind == K_LOAD_GOTO ||
               op.kind == K_LOAD_RET || isJump(op.kind);
    };
    size_t exits = 0;
    for (const DecodedOp &op : m_ops)
        if (hasTargets(op))
            exits += 2;
    m_exits.clear();
    m_exits.reserve(exits); // the records are pointed to: never moved
    auto resolve = [this](uint32_t eip, const void *const *labels) {
        if (const DecodedOp *record = at(eip))
            return record;
        DecodedOp exit{};
        exit.kind = K_END;
        exit.handler = labels[K_END];
        exit.eip = exit.next = eip;
        m_exits.push_back(exit);
        return static_cast<const DecodedOp *>(&m_exits.back());
    };
    for (DecodedOp &op : m_ops) {
        op.handler = labels[op.kind];
        op.follows = 0;
        if (hasTargets(op)) {
            op.target = resolve(op.targetEip, labels);
            if (isJump(op.kind))
                op.other = resolve(op.otherEip, labels);
            if (op.target == &op + 1)
                op.follows |= TargetFollows;
            if (op.other == &op + 1)
                op.follows |= OtherFollows;
        }
    }
}

DecodedCode g_decoded;

DecodedCode &decoded()
{
    return g_decoded;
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
#define DECODED_EAX_LABELS(name, operation, divides) DECODED_EAX_FORMS(DECODED_KIND_LABEL, name)
#define DECODED_A_LABELS(name, operation, divides) DECODED_A_FORMS(DECODED_KIND_LABEL, name)
        DECODED_EAX_OPS(DECODED_EAX_LABELS)
        DECODED_A_OPS(DECODED_A_LABELS)
#undef DECODED_EAX_LABELS
#undef DECODED_A_LABELS
#undef DECODED_KIND_LABEL
    };
    VmState &vm = zorv_vm;
    constexpr uint32_t StopFlags = VM_HALT | VM_SEGV | VM_SUSP;
    if (maxSteps == 0 || (vm.flags & StopFlags) || vm_timers_queued != 0)
        return 0;
    DecodedCode &code = decoded();
    const uint32_t generation = image_generation();
    if (!code.current(generation, vm, labels))
        code.build(generation, vm, image, size, labels);
    const RecordIndex records = code.records();

    uint32_t *const r = vm.regs;
    uint8_t *const stackTop = vm.window + VM_WINDOW_BYTES - 4; // slot 0
    uint8_t *frame = stackTop;                                 // slot EBP
    uint32_t frameRoom = 0;                                    // slots from EBP to the stack's end
    uint32_t budget = maxSteps;
    uint32_t eip = r[VM_EIP];
    const DecodedOp *op = nullptr;

// Continues with the next record of the straight run.
#define NEXT()               \
    do {                     \
        ++op;                \
        goto *op->handler;   \
    } while (0)
// Continues with record T, a jump inside code of the current frame: the
// whole straight run from T is counted on entry when the budget holds it,
// and its frame slots are checked once (no record of a run writes EBP), or
// it runs in plain steps, which fault where they must. (A static target that
// starts no record is an END record of its own: see build().)
#define JUMP(T)                                                           \
    do {                                                                  \
        const DecodedOp *t_ = (T);                                        \
        if (budget < t_->left || t_->runNeed > frameRoom) {               \
            eip = t_->eip;                                                \
            goto plain;                                                   \
        }                                                                 \
        budget -= t_->left;                                               \
        op = t_;                                                          \
        goto *op->handler;                                                \
    } while (0)
// JUMP to the record's target or its other target (see Follows).
#define JUMP_TARGET()                         \
    do {                                      \
        if (op->follows & TargetFollows)      \
            JUMP(op + 1);                     \
        JUMP(op->target);                     \
    } while (0)
#define JUMP_OTHER()                          \
    do {                                      \
        if (op->follows & OtherFollows)       \
            JUMP(op + 1);                     \
        JUMP(op->other);                      \
    } while (0)
// Takes the frame again after EBP may have changed (a call, a return, a
// plain step).
#define TAKE_FRAME()                                                      \
    do {                                                                  \
        const uint32_t ebp_ = std::min(r[VM_EBP], VM_STACK_WORDS);        \
        frameRoom = VM_STACK_WORDS - ebp_;                                \
        frame = stackTop - 4 * size_t(ebp_);                              \
    } while (0)
// Starts a straight run at the record looked up for offset E (T, none when
// no record starts there: a plain step).
#define ENTER(T, E)                                                       \
    do {                                                                  \
        TAKE_FRAME();                                                     \
        const DecodedOp *e_ = (T);                                        \
        if (!e_) {                                                        \
            eip = (E);                                                    \
            goto plain;                                                   \
        }                                                                 \
        JUMP(e_);                                                         \
    } while (0)
// The record cannot run fast here (it would fault, or it needs the full
// machine): give back the run's count from here and take the plain step.
#define FALLBACK()            \
    do {                      \
        budget += op->left;   \
        eip = op->eip;        \
        goto plain;           \
    } while (0)
// The frame slot at byte offset k (decoded) of the running record; in
// range: checked on entry.
#define SLOT(k, s) uint8_t *const s = frame + int32_t(k);

dispatch:
    ENTER(records.at(eip), eip);

plain:
    // One plain step at eip, counted here. A plain step may be a host call
    // that returns early on a console event (a sleep): a pending event ends
    // the batch there, so that it is taken within that call.
    r[VM_EIP] = eip;
    if (budget == 0)
        return maxSteps;
    --budget;
    vm_step_in(image, size);
    if ((vm.flags & StopFlags) || vm_timers_queued != 0 || console_pending())
        return maxSteps - budget;
    eip = r[VM_EIP];
    goto dispatch;

op_PLAIN:
    // Counted with its run; the run ends here.
    r[VM_EIP] = op->eip;
    vm_step_in(image, size);
    if ((vm.flags & StopFlags) || vm_timers_queued != 0 || console_pending())
        return maxSteps - budget;
    eip = r[VM_EIP];
    goto dispatch;

op_END:
    eip = op->eip;
    goto plain;

#define OP_INTO_A(name, OPERATION)                          \
    op_##name : {                                           \
        const uint32_t x = r[op->x[0]], y = r[op->x[1]];    \
        r[op->x[0]] = word::OPERATION(x, y);                \
        NEXT();                                             \
    }
#define OP_INTO_EAX(name, OPERATION)                        \
    op_##name : {                                           \
        const uint32_t x = r[op->x[0]], y = r[op->x[1]];    \
        r[VM_EAX] = word::OPERATION(x, y);                  \
        NEXT();                                             \
    }
#define OP_IMM(name, OPERATION)                             \
    op_##name : {                                           \
        const uint32_t x = r[op->x[0]], y = op->x[1];       \
        r[op->x[0]] = word::OPERATION(x, y);                \
        NEXT();                                             \
    }
#define OP_DIVIDE(name, INTO, OPERATION)                    \
    op_##name : {                                           \
        const uint32_t x = r[op->x[0]], y = r[op->x[1]];    \
        if (__builtin_expect(word::divisionFaults(y), 0))   \
            FALLBACK();                                     \
        r[INTO] = word::OPERATION(x, y);                    \
        NEXT();                                             \
    }

    OP_INTO_A(ADD, add)
    OP_INTO_A(SUB, subtract)
    OP_INTO_A(MUL, multiply)
    OP_DIVIDE(DIV, op->x[0], divide)
    OP_INTO_A(SHL, shiftLeft)
    OP_INTO_A(SHR, shiftRight)
    OP_INTO_A(BOR, bitOr)
    OP_INTO_A(AND, bitAnd)
    OP_INTO_A(FLIP, bitXor)
    OP_DIVIDE(REM, op->x[0], remainder)

    OP_INTO_EAX(CMP, equal)
    OP_INTO_EAX(LOR, logicalOr)
    OP_INTO_EAX(LAND, logicalAnd)
    OP_INTO_EAX(LESS, less)
    OP_INTO_EAX(LEQ, lessOrEqual)

    OP_INTO_EAX(SUM, add)
    OP_INTO_EAX(DIFF, subtract)
    OP_INTO_EAX(PROD, multiply)
    OP_DIVIDE(FRAC, VM_EAX, divide)
    OP_INTO_EAX(BWL, shiftLeft)
    OP_INTO_EAX(BWR, shiftRight)
    OP_INTO_EAX(CAT, bitOr)
    OP_INTO_EAX(MASK, bitAnd)
    OP_INTO_EAX(XOR, bitXor)
    OP_DIVIDE(MOD, VM_EAX, remainder)

    OP_IMM(ADDV, add)
    OP_IMM(SUBV, subtract)
    OP_IMM(MULV, multiply)
    OP_IMM(DIVV, divide) // y is not 0: decoded so
    OP_IMM(SHLV, shiftLeft)
    OP_IMM(SHRV, shiftRight)
    OP_IMM(BORV, bitOr)
    OP_IMM(ANDV, bitAnd)
    OP_IMM(XORV, bitXor)
    OP_IMM(MODV, remainder)

#undef OP_INTO_A
#undef OP_INTO_EAX
#undef OP_IMM
#undef OP_DIVIDE

op_NOT:
    r[VM_EAX] = word::bitNot(r[op->x[0]]);
    NEXT();
op_BNT:
    r[VM_EAX] = word::logicalNot(r[op->x[0]]);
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
    JUMP_TARGET();

op_JMP:
    if (r[VM_EAX] != 0)
        JUMP_TARGET();
    JUMP_OTHER();

op_CALL: {
    const uint32_t esp = r[VM_ESP], n = op->x[1];
    if (__builtin_expect(n > esp || esp - n >= VM_STACK_WORDS - 1, 0))
        FALLBACK();
    const uint32_t ebp = esp - n;
    writeU32(slotAddress(vm, ebp + 1), op->next);
    r[VM_EBP] = ebp;
    TAKE_FRAME();
    JUMP(op->target); // (a call's target never follows it)
}

op_GOTO_RET:
    // Continue as the `ret` itself (build made sure the target is one): the
    // jump is done and counted, a return that cannot run fast gives back
    // only its own count.
    op = op->target;
    goto op_RET;

op_RET: {
    const uint32_t ebp = r[VM_EBP];
    if (__builtin_expect(ebp >= VM_STACK_WORDS - 1, 0))
        FALLBACK();
    const uint32_t returnAddress = readU32(slotAddress(vm, ebp + 1));
    if (__builtin_expect(returnAddress == 0xFFFFFFFFu, 0))
        FALLBACK(); // an interrupt's return restores more
    r[VM_ESP] = ebp;
    r[VM_EBP] = readU32(slotAddress(vm, ebp));
    ENTER(records.at(returnAddress), returnAddress);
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
// srw n (x0 n)
#define POP_WORDS                                   \
    const uint32_t esp = r[VM_ESP], n = op->x[0];   \
    if (__builtin_expect(n > esp, 0))               \
        FALLBACK();                                 \
    r[VM_ESP] = esp - n;
op_SRW: {
    POP_WORDS
    NEXT();
}
op_SSVI: {
    SLOT(op->x[0], s)
    const uint32_t value = op->x[1];
    writeU32(s, value);
    r[VM_EAX] = value;
    NEXT();
}
op_SSVR: {
    SLOT(op->x[0], s)
    const uint32_t value = r[op->x[1]];
    writeU32(s, value);
    r[VM_EAX] = value;
    NEXT();
}
op_SAD:
    r[op->x[0]] = zorv::isa::stackSlotAddress(r[VM_EBP] + op->x[1]);
    NEXT();
op_STOS: {
    SLOT(op->x[1], s)
    r[op->x[0]] = readU32(s);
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

// ---- fused sequences ----

#define SLOT_AT(s) (s)
#define HEAD_K r[op->x[2]] = op->x[3];
#define HEAD_SK                             \
    SLOT(op->x[1], s1)                      \
    r[op->x[0]] = readU32(SLOT_AT(s1));     \
    r[op->x[2]] = op->x[3];
#define HEAD_CK                 \
    r[op->x[0]] = r[op->x[1]];  \
    r[op->x[2]] = op->x[3];
#define HEAD_LL                             \
    SLOT(op->x[1], s1)                      \
    SLOT(op->x[3], s2)                      \
    r[op->x[0]] = readU32(SLOT_AT(s1));     \
    r[op->x[2]] = readU32(SLOT_AT(s2));
#define HEAD_CL                             \
    SLOT(op->x[3], s2)                      \
    r[op->x[0]] = r[op->x[1]];              \
    r[op->x[2]] = readU32(SLOT_AT(s2));
// The V heads: the same writes, keeping the operation's operands c_ (its x)
// and b_ (its y).
#define HEADV_K                             \
    const uint32_t b_ = op->x[3];           \
    r[op->x[2]] = b_;                       \
    const uint32_t c_ = r[op->x[4]];
#define HEADV_SK                            \
    SLOT(op->x[1], s1)                      \
    const uint32_t c_ = readU32(SLOT_AT(s1)), b_ = op->x[3]; \
    r[op->x[0]] = c_;                       \
    r[op->x[2]] = b_;
#define HEADV_CK                            \
    const uint32_t c_ = r[op->x[1]], b_ = op->x[3]; \
    r[op->x[0]] = c_;                       \
    r[op->x[2]] = b_;
#define HEADV_LL                            \
    SLOT(op->x[1], s1)                      \
    SLOT(op->x[3], s2)                      \
    const uint32_t c_ = readU32(SLOT_AT(s1)), b_ = readU32(SLOT_AT(s2)); \
    r[op->x[0]] = c_;                       \
    r[op->x[2]] = b_;
#define HEADV_CL                            \
    SLOT(op->x[3], s2)                      \
    const uint32_t c_ = r[op->x[1]], b_ = readU32(SLOT_AT(s2)); \
    r[op->x[0]] = c_;                       \
    r[op->x[2]] = b_;
// x and y of the operation; a zero divisor takes the plain steps.
#define OPERANDS(DIVIDES)                                   \
    const uint32_t x = r[op->x[4]], y = r[op->x[5]];        \
    if (DIVIDES && __builtin_expect(word::divisionFaults(y), 0)) \
        FALLBACK();
#define OPERANDS_V(DIVIDES)                                 \
    const uint32_t x = c_, y = b_;                          \
    if (DIVIDES && __builtin_expect(word::divisionFaults(y), 0)) \
        FALLBACK();
#define EAX_HEAD_FORMS(head, name, OPERATION, DIVIDES) EAX_HEAD_FORMS_OF(head, HEAD_##head, OPERANDS, name, OPERATION, DIVIDES)
#define EAX_HEAD_FORMS_V(head, name, OPERATION, DIVIDES) \
    EAX_HEAD_FORMS_OF(head##V, HEADV_##head, OPERANDS_V, name, OPERATION, DIVIDES)
#define EAX_HEAD_FORMS_OF(head, HEAD, OPERANDS, name, OPERATION, DIVIDES) \
    op_##head##_##name : {                                  \
        HEAD                                                \
        OPERANDS(DIVIDES)                                   \
        r[VM_EAX] = word::OPERATION(x, y);                  \
        NEXT();                                             \
    }                                                       \
    op_##head##J_##name : {                                 \
        HEAD                                                \
        OPERANDS(DIVIDES)                                   \
        const uint32_t result = word::OPERATION(x, y);      \
        r[VM_EAX] = result;                                 \
        if (result != 0)                                    \
            JUMP_TARGET();                                  \
        JUMP_OTHER();                                       \
    }                                                       \
    op_##head##NJ_##name : {                                \
        HEAD                                                \
        OPERANDS(DIVIDES)                                   \
        const uint32_t result = word::OPERATION(x, y);      \
        r[VM_EAX] = word::logicalNot(result);               \
        if (result == 0)                                    \
            JUMP_TARGET();                                  \
        JUMP_OTHER();                                       \
    }                                                       \
    op_##head##S_##name : {                                 \
        SLOT(op->x[6], s3)                                  \
        HEAD                                                \
        OPERANDS(DIVIDES)                                   \
        const uint32_t result = word::OPERATION(x, y);      \
        writeU32(SLOT_AT(s3), result);                      \
        r[VM_EAX] = result;                                 \
        NEXT();                                             \
    }                                                       \
    op_##head##P_##name : {                                 \
        const uint32_t esp = r[VM_ESP];                     \
        if (__builtin_expect(esp >= VM_STACK_WORDS - 1, 0)) \
            FALLBACK();                                     \
        HEAD                                                \
        OPERANDS(DIVIDES)                                   \
        const uint32_t result = word::OPERATION(x, y);      \
        r[VM_EAX] = result;                                 \
        writeU32(slotAddress(vm, esp), result);                     \
        r[VM_ESP] = esp + 1;                                \
        NEXT();                                             \
    }
#define EAX_FORMS(name, OPERATION, DIVIDES)             \
    EAX_HEAD_FORMS(K, name, OPERATION, DIVIDES)         \
    EAX_HEAD_FORMS(SK, name, OPERATION, DIVIDES)        \
    EAX_HEAD_FORMS(CK, name, OPERATION, DIVIDES)        \
    EAX_HEAD_FORMS(LL, name, OPERATION, DIVIDES)        \
    EAX_HEAD_FORMS(CL, name, OPERATION, DIVIDES)        \
    EAX_HEAD_FORMS_V(K, name, OPERATION, DIVIDES)       \
    EAX_HEAD_FORMS_V(SK, name, OPERATION, DIVIDES)      \
    EAX_HEAD_FORMS_V(CK, name, OPERATION, DIVIDES)      \
    EAX_HEAD_FORMS_V(LL, name, OPERATION, DIVIDES)      \
    EAX_HEAD_FORMS_V(CL, name, OPERATION, DIVIDES)
#define A_HEAD_FORM(head, name, OPERATION, DIVIDES)     \
    op_##head##A_##name : {                             \
        HEAD_##head                                     \
        OPERANDS(DIVIDES)                               \
        r[op->x[4]] = word::OPERATION(x, y);            \
        NEXT();                                         \
    }
#define A_FORMS(name, OPERATION, DIVIDES)               \
    A_HEAD_FORM(K, name, OPERATION, DIVIDES)            \
    A_HEAD_FORM(SK, name, OPERATION, DIVIDES)           \
    A_HEAD_FORM(CK, name, OPERATION, DIVIDES)           \
    A_HEAD_FORM(LL, name, OPERATION, DIVIDES)           \
    A_HEAD_FORM(CL, name, OPERATION, DIVIDES)           \
    op_SAS_##name : {                                   \
        SLOT(op->x[1], s1)                              \
        SLOT(op->x[6], s3)                              \
        r[op->x[0]] = readU32(SLOT_AT(s1));             \
        OPERANDS(DIVIDES)                               \
        r[op->x[4]] = word::OPERATION(x, y);            \
        const uint32_t value = r[op->x[7]];             \
        writeU32(SLOT_AT(s3), value);                   \
        r[VM_EAX] = value;                              \
        NEXT();                                         \
    }

    DECODED_EAX_OPS(EAX_FORMS)
    DECODED_A_OPS(A_FORMS)
#undef EAX_HEAD_FORMS
#undef EAX_HEAD_FORMS_V
#undef EAX_HEAD_FORMS_OF
#undef OPERANDS_V
#undef HEADV_K
#undef HEADV_SK
#undef HEADV_CK
#undef HEADV_LL
#undef HEADV_CL
#undef EAX_FORMS
#undef A_HEAD_FORM
#undef A_FORMS
#undef OPERANDS
#undef HEAD_K
#undef HEAD_SK
#undef HEAD_CK
#undef HEAD_LL
#undef HEAD_CL

// (The last writes of the six steps, in their order: EAX the new value,
// then b and a the old one.)
#define INCREMENT                                       \
    SLOT(op->x[1], s)                                   \
    const uint32_t old = readU32(SLOT_AT(s)), value = word::add(old, op->x[3]); \
    writeU32(SLOT_AT(s), value);                        \
    r[VM_EAX] = value;                                  \
    r[op->x[2]] = old;                                  \
    r[op->x[0]] = old;
op_INC: {
    INCREMENT
    NEXT();
}
op_INC_GOTO: {
    INCREMENT
    JUMP_TARGET();
}
#undef INCREMENT
// stos a,k; ssvr k2,b (x0 a, x1 k, x2 k2, x3 b)
#define MOVE_SLOTS                          \
    SLOT(op->x[1], s1)                      \
    SLOT(op->x[2], s2)                      \
    r[op->x[0]] = readU32(SLOT_AT(s1));     \
    const uint32_t value = r[op->x[3]];     \
    writeU32(SLOT_AT(s2), value);           \
    r[VM_EAX] = value;
op_MOVE: {
    MOVE_SLOTS
    NEXT();
}
op_MOVE_SRW_GOTO: {
    // The pop is checked first: the move may change the slot it loads from
    // (and so could not run again from the plain steps).
    const uint32_t esp = r[VM_ESP], n = op->x[4];
    if (__builtin_expect(n > esp, 0))
        FALLBACK();
    MOVE_SLOTS
    r[VM_ESP] = esp - n;
    JUMP_TARGET();
}
op_PUSH_RI: {
    const uint32_t esp = r[VM_ESP];
    if (__builtin_expect(esp >= VM_STACK_WORDS - 2, 0))
        FALLBACK();
    writeU32(slotAddress(vm, esp), r[op->x[0]]);
    writeU32(slotAddress(vm, esp + 1), op->x[1]);
    r[VM_ESP] = esp + 2;
    NEXT();
}
op_PUSH_MOVE: {
    const uint32_t esp = r[VM_ESP];
    if (__builtin_expect(esp >= VM_STACK_WORDS - 1, 0))
        FALLBACK();
    writeU32(slotAddress(vm, esp), op->x[4]);
    r[VM_ESP] = esp + 1;
    MOVE_SLOTS
    NEXT();
}
#undef MOVE_SLOTS
op_SRW_GOTO: {
    POP_WORDS
    JUMP_TARGET();
}
#undef POP_WORDS
op_LOAD_PUSH2: {
    // In the order of the four steps: the first push may write the slot
    // the second load reads.
    SLOT(op->x[1], s1)
    SLOT(op->x[4], s2)
    const uint32_t esp = r[VM_ESP];
    if (__builtin_expect(esp >= VM_STACK_WORDS - 2, 0))
        FALLBACK();
    r[op->x[0]] = readU32(SLOT_AT(s1));
    writeU32(slotAddress(vm, esp), r[op->x[2]]);
    r[op->x[3]] = readU32(SLOT_AT(s2));
    writeU32(slotAddress(vm, esp + 1), r[op->x[5]]);
    r[VM_ESP] = esp + 2;
    NEXT();
}
op_LOAD_GOTO: {
    SLOT(op->x[1], s)
    r[op->x[0]] = readU32(SLOT_AT(s));
    JUMP_TARGET();
}
op_LOAD_RET: {
    // As GOTO_RET, after the load.
    SLOT(op->x[1], s)
    r[op->x[0]] = readU32(SLOT_AT(s));
    op = op->target;
    goto op_RET;
}
op_LOAD_PUSH: {
    SLOT(op->x[1], s)
    const uint32_t esp = r[VM_ESP];
    if (__builtin_expect(esp >= VM_STACK_WORDS - 1, 0))
        FALLBACK();
    r[op->x[0]] = readU32(SLOT_AT(s));
    writeU32(slotAddress(vm, esp), r[op->x[2]]);
    r[VM_ESP] = esp + 1;
    NEXT();
}
#undef SLOT_AT

#undef NEXT
#undef ENTER
#undef JUMP
#undef JUMP_TARGET
#undef JUMP_OTHER
#undef TAKE_FRAME
#undef FALLBACK
#undef SLOT
}
