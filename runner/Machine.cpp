/*
 * Interprets Zorv bytecode on the process-wide zorv_vm. A step reads the opcode at EIP, moves EIP
 * past the instruction, decodes the operands by kind and runs the matching exec_ function on the
 * registers and on the window holding RAM and stack. Word loads and stores go through the address
 * map to the window, the image or the peripheral hooks. Interrupt entries build a stack frame that
 * exec_RET later recognises and unwinds. Failures end in vm_fault_report instead of an exception,
 * so callers have to stop by themselves.
 */
#include "Machine.h"

#include "ConsoleEvents.h"
#include "DecodedRun.h"
#include "FaultReport.h"
#include "ImageStore.h"
#include "InstructionSet.h"
#include "Log.h"
#include "MachineHooks.h"
#include "MachineStep.h"
#include "WordOperations.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

using zorv::isa::Operand;
using zorv::isa::readU32;
using zorv::isa::writeU32;
namespace word = zorv::isa::word;

VmState zorv_vm{};
uint32_t vm_timers_queued = 0;

namespace {

bool g_decodedRun = true;

// ---- the hooks' fallbacks while nothing is attached ----

void detachedSystemCall()
{
    vm_error(VM_ERROR_UNCHANGED, "no built-in functions attached");
}

uint32_t detachedPeripheralGet(uint32_t, VmFaultRoutine onFault)
{
    if (onFault)
        onFault();
    return 0;
}

uint32_t detachedPeripheralSet(uint32_t, uint32_t, VmFaultRoutine onFault)
{
    if (onFault)
        onFault();
    return 0;
}

bool detachedPeripheralArea(uint32_t, VmArea &)
{
    return false;
}

void noNote() {}

// Fills each entry, so the call sites can call through g_hooks without testing for null.
constexpr VmHooks detachedHooks()
{
    VmHooks hooks{};
    for (auto &call : hooks.systemCalls)
        call = detachedSystemCall;
    hooks.peripheralGet = detachedPeripheralGet;
    hooks.peripheralSet = detachedPeripheralSet;
    hooks.peripheralArea = detachedPeripheralArea;
    hooks.loaded = noNote;
    hooks.segvEntered = noNote;
    return hooks;
}

constexpr VmHooks DetachedHooks = detachedHooks();

VmHooks g_hooks = DetachedHooks;

// Slots run downwards from the top of the window. With 768 bytes, slot 0 lies at byte 764 and slot
// 127 at byte 256, just above the RAM bytes.
constexpr uint32_t slotOffset(uint32_t slot)
{
    return VM_WINDOW_BYTES - 4 - 4 * slot;
}

void slotFault(uint64_t slot)
{
    vm_error(VM_ERROR_STACK_CORRUPTION, "stack slot %llu is outside the stack", (unsigned long long)slot);
}

// The slot is 64 bits wide so that a sum such as EBP + k arrives unwrapped and fails the range
// test. On failure value is left as it was.
inline bool slotGet(const VmState &vm, uint64_t slot, uint32_t &value)
{
    if (__builtin_expect(slot >= VM_STACK_WORDS, 0)) {
        slotFault(slot);
        return false;
    }
    value = readU32(vm.window + slotOffset(uint32_t(slot)));
    return true;
}

inline bool slotSet(VmState &vm, uint64_t slot, uint32_t value)
{
    if (__builtin_expect(slot >= VM_STACK_WORDS, 0)) {
        slotFault(slot);
        return false;
    }
    writeU32(vm.window + slotOffset(uint32_t(slot)), value);
    return true;
}

// Unchecked push for the interrupt entries, which check the room first.
void pushUnchecked(VmState &vm, uint32_t value)
{
    writeU32(vm.window + slotOffset(vm.regs[VM_ESP]), value);
    ++vm.regs[VM_ESP];
}

// Stops one slot short of the full stack: with 128 words, a push at ESP 126 succeeds and leaves
// ESP at 127, where the next one overflows.
void push(VmState &vm, uint32_t value)
{
    if (vm.regs[VM_ESP] >= VM_STACK_WORDS - 1) {
        vm_error(VM_ERROR_STACK_OVERFLOW, "stack overflow");
        return;
    }
    pushUnchecked(vm, value);
}

bool divisorOk(uint32_t divisor)
{
    if (!word::divisionFaults(divisor))
        return true;
    // Division by zero is a machine fault: the script stops where it happened.
    vm_error(VM_ERROR_UNCHANGED, "division by zero");
    return false;
}

// ---- instruction effects; operands come decoded (registers already 0..6) ----


#define ARITH(NAME, INTO, OPERATION)                                        \
    inline void exec_##NAME(VmState &vm, uint32_t a, uint32_t b, uint32_t)  \
    {                                                                       \
        uint32_t x = vm.regs[a], y = vm.regs[b];                            \
        vm.regs[INTO] = word::OPERATION(x, y);                              \
    }
#define ARITH_IMM(NAME, OPERATION)                                          \
    inline void exec_##NAME(VmState &vm, uint32_t a, uint32_t y, uint32_t)  \
    {                                                                       \
        uint32_t x = vm.regs[a];                                            \
        vm.regs[a] = word::OPERATION(x, y);                                 \
    }
// When the divisor faults, the register write is skipped together with the division.
#define DIVIDE(NAME, INTO, OPERATION)                                       \
    inline void exec_##NAME(VmState &vm, uint32_t a, uint32_t b, uint32_t)  \
    {                                                                       \
        if (divisorOk(vm.regs[b]))                                          \
            vm.regs[INTO] = word::OPERATION(vm.regs[a], vm.regs[b]);        \
    }
#define DIVIDE_IMM(NAME, OPERATION)                                         \
    inline void exec_##NAME(VmState &vm, uint32_t a, uint32_t y, uint32_t)  \
    {                                                                       \
        if (divisorOk(y))                                                   \
            vm.regs[a] = word::OPERATION(vm.regs[a], y);                    \
    }

// The first ten write over the first operand's register. The two groups from CMP on put the result
// in EAX, and the last group, from ADDV on, takes its second operand from the instruction itself.
ARITH(ADD, a, add)
ARITH(SUB, a, subtract)
ARITH(MUL, a, multiply)
DIVIDE(DIV, a, divide)
ARITH(SHL, a, shiftLeft)
ARITH(SHR, a, shiftRight)
ARITH(BOR, a, bitOr)
ARITH(AND, a, bitAnd)
ARITH(FLIP, a, bitXor)
DIVIDE(REM, a, remainder)

ARITH(CMP, VM_EAX, equal)
ARITH(LOR, VM_EAX, logicalOr)
ARITH(LAND, VM_EAX, logicalAnd)
ARITH(LESS, VM_EAX, less)
ARITH(LEQ, VM_EAX, lessOrEqual)

ARITH(SUM, VM_EAX, add)
ARITH(DIFF, VM_EAX, subtract)
ARITH(PROD, VM_EAX, multiply)
DIVIDE(FRAC, VM_EAX, divide)
ARITH(BWL, VM_EAX, shiftLeft)
ARITH(BWR, VM_EAX, shiftRight)
ARITH(CAT, VM_EAX, bitOr)
ARITH(MASK, VM_EAX, bitAnd)
ARITH(XOR, VM_EAX, bitXor)
DIVIDE(MOD, VM_EAX, remainder)

ARITH_IMM(ADDV, add)
ARITH_IMM(SUBV, subtract)
ARITH_IMM(MULV, multiply)
DIVIDE_IMM(DIVV, divide)
ARITH_IMM(SHLV, shiftLeft)
ARITH_IMM(SHRV, shiftRight)
ARITH_IMM(BORV, bitOr)
ARITH_IMM(ANDV, bitAnd)
ARITH_IMM(XORV, bitXor)
DIVIDE_IMM(MODV, remainder)

#undef ARITH
#undef ARITH_IMM
#undef DIVIDE
#undef DIVIDE_IMM

inline void exec_NOT(VmState &vm, uint32_t b, uint32_t, uint32_t) { vm.regs[VM_EAX] = word::bitNot(vm.regs[b]); }
inline void exec_BNT(VmState &vm, uint32_t b, uint32_t, uint32_t) { vm.regs[VM_EAX] = word::logicalNot(vm.regs[b]); }

#define BUILTIN(NAME, CALL) \
    inline void exec_##NAME(VmState &, uint32_t, uint32_t, uint32_t) { g_hooks.systemCalls[CALL](); }
BUILTIN(MCP, VM_SYSCALL_MEMCPY)
BUILTIN(MCM, VM_SYSCALL_MEMCMP)
BUILTIN(MES, VM_SYSCALL_MEMSET)
BUILTIN(SCF, VM_SYSCALL_STOI)
BUILTIN(SPF, VM_SYSCALL_SPRINTF)
BUILTIN(MIN, VM_SYSCALL_CONTAINS_LITERALS)
BUILTIN(VIN, VM_SYSCALL_CONTAINS_NUMBERS)
BUILTIN(DLY, VM_SYSCALL_DELAY)
BUILTIN(SLP, VM_SYSCALL_SLEEP)
BUILTIN(TIM, VM_SYSCALL_TIMER)
BUILTIN(TIS, VM_SYSCALL_TSTOP)
BUILTIN(WAK, VM_SYSCALL_RESUME)
#undef BUILTIN

inline void exec_CPY(VmState &vm, uint32_t a, uint32_t b, uint32_t) { vm.regs[a] = vm.regs[b]; }
inline void exec_STO(VmState &vm, uint32_t a, uint32_t imm, uint32_t) { vm.regs[a] = imm; }

// n counts the frame words the script must have pushed already: the caller's EBP, a place for the
// return address, then the arguments. With ESP 10 and n 3, EBP becomes 7, the return address goes
// to slot 8 and the argument sits in slot 9. exec_RET takes the old EBP from slot 7.
inline void exec_CALL(VmState &vm, uint32_t target, uint32_t n, uint32_t)
{
    const uint32_t esp = vm.regs[VM_ESP];
    if (n > esp) {
        vm_error(VM_ERROR_STACK_CORRUPTION, "stack corruption");
        return;
    }
    const uint32_t ebp = esp - n;
    // EIP already points past this instruction, so the saved value is where execution resumes. A
    // failed store starts no call, as the registers change only afterwards.
    if (!slotSet(vm, uint64_t(ebp) + 1, vm.regs[VM_EIP]))
        return;
    vm.regs[VM_EBP] = ebp;
    vm.regs[VM_EIP] = target & 0xFFFF;
}

inline void exec_JMP(VmState &vm, uint32_t taken, uint32_t otherwise, uint32_t)
{
    vm.regs[VM_EIP] = vm.regs[VM_EAX] != 0 ? taken : otherwise;
}

inline void exec_RET(VmState &vm, uint32_t, uint32_t, uint32_t)
{
    const uint32_t ebp = vm.regs[VM_EBP];
    uint32_t returnAddress = 0, savedEbp = 0;
    // Both words are read first, so a bad EBP faults before this function has changed a register.
    if (!slotGet(vm, uint64_t(ebp) + 1, returnAddress) || !slotGet(vm, ebp, savedEbp))
        return;
    vm.regs[VM_EIP] = returnAddress;
    vm.regs[VM_ESP] = ebp;
    vm.regs[VM_EBP] = savedEbp;
    if (returnAddress != 0xFFFFFFFFu)
        return;
    // Interrupt return: the entry saved EAX, EBX, ECX, EDX, the level and EIP.
    if (ebp < 6 || ebp > VM_STACK_WORDS) {
        vm_error(VM_ERROR_STACK_CORRUPTION, "stack corruption");
        return;
    }
    // Reverse of the push order in enterInterrupt, so the two must change together. An interrupt
    // taken at ESP 20 saved six words in slots 20 to 25 and set EBP to 26; from there the loop
    // counts ESP back to 20. The range test above keeps these unchecked reads inside the stack.
    uint32_t *const restore[] = {&vm.regs[VM_EIP], &vm.isr, &vm.regs[VM_EDX],
                                 &vm.regs[VM_ECX], &vm.regs[VM_EBX], &vm.regs[VM_EAX]};
    for (uint32_t *target : restore) {
        --vm.regs[VM_ESP];
        *target = readU32(vm.window + slotOffset(vm.regs[VM_ESP]));
    }
}

inline void exec_SPVI(VmState &vm, uint32_t imm, uint32_t, uint32_t) { push(vm, imm); }
inline void exec_SPVR(VmState &vm, uint32_t b, uint32_t, uint32_t) { push(vm, vm.regs[b]); }

inline void exec_SRW(VmState &vm, uint32_t n, uint32_t, uint32_t)
{
    if (n > vm.regs[VM_ESP]) {
        vm_error(VM_ERROR_STACK_CORRUPTION, "stack corruption");
        return;
    }
    vm.regs[VM_ESP] -= n;
}

inline uint64_t frameSlot(const VmState &vm, uint32_t k)
{
    // Widened before adding: EBP 0xFFFFFFFF plus 1 becomes 0x100000000 and is refused, where a
    // 32-bit sum would wrap to slot 0.
    return uint64_t(vm.regs[VM_EBP]) + k;
}

inline void exec_SSVI(VmState &vm, uint32_t k, uint32_t imm, uint32_t)
{
    if (slotSet(vm, frameSlot(vm, k), imm))
        vm.regs[VM_EAX] = imm;
}

inline void exec_SSVR(VmState &vm, uint32_t k, uint32_t b, uint32_t)
{
    const uint32_t value = vm.regs[b];
    if (slotSet(vm, frameSlot(vm, k), value))
        vm.regs[VM_EAX] = value;
}

inline void exec_SAD(VmState &vm, uint32_t a, uint32_t k, uint32_t)
{
    const uint64_t slot = frameSlot(vm, k);
    uint32_t unused;
    // The read serves only as the range check; its value is dropped.
    if (slotGet(vm, slot, unused))
        vm.regs[a] = zorv::isa::stackSlotAddress(uint32_t(slot));
}

inline void exec_STOS(VmState &vm, uint32_t a, uint32_t k, uint32_t)
{
    uint32_t value;
    if (slotGet(vm, frameSlot(vm, k), value))
        vm.regs[a] = value;
}

inline void exec_RRUI(VmState &vm, uint32_t a, uint32_t imm, uint32_t) { vm.regs[a] = vm_read32(imm); }
inline void exec_RRUR(VmState &vm, uint32_t a, uint32_t b, uint32_t) { vm.regs[a] = vm_read32(vm.regs[b]); }
// EAX receives what vm_write32 returns: the value itself for RAM, 0 for a refused address, the
// hook's answer for a peripheral.
inline void exec_RWUI(VmState &vm, uint32_t a, uint32_t imm, uint32_t)
{
    vm.regs[VM_EAX] = vm_write32(vm.regs[a], imm);
}
inline void exec_RWUR(VmState &vm, uint32_t a, uint32_t b, uint32_t)
{
    vm.regs[VM_EAX] = vm_write32(vm.regs[a], vm.regs[b]);
}
inline void exec_RWUP(VmState &vm, uint32_t b, uint32_t imm, uint32_t)
{
    vm.regs[VM_EAX] = vm_write32(imm, vm.regs[b]);
}

// EAX reports the bit as it was before the change, so a script can tell whether it was already
// set.
inline void exec_IRQD(VmState &vm, uint32_t, uint32_t, uint32_t)
{
    vm.regs[VM_EAX] = (vm.flags & VM_IRQD) ? 1 : 0;
    vm.flags |= VM_IRQD;
}
inline void exec_IRQE(VmState &vm, uint32_t, uint32_t, uint32_t)
{
    vm.regs[VM_EAX] = (vm.flags & VM_IRQD) ? 1 : 0;
    vm.flags &= ~VM_IRQD;
}

inline void unknownOpcode(uint32_t opcode)
{
    vm_error(VM_ERROR_UNKNOWN_OPCODE, "unknown opcode %u", opcode);
}

// A jump table is data; running into one is an unknown opcode.
inline void exec_TBL(VmState &, uint32_t, uint32_t, uint32_t) { unknownOpcode(zorv::isa::TBL); }
inline void exec_HALT(VmState &vm, uint32_t, uint32_t, uint32_t) { vm.flags |= VM_HALT; }
inline void exec_NOP(VmState &, uint32_t, uint32_t, uint32_t) {}

// ---- operand decoding by the kinds of the instruction table ----

constexpr Operand None = Operand::None, Reg = Operand::Reg, Slot = Operand::Slot,
                  Count = Operand::Count, Imm = Operand::Imm;

// Reads one operand and moves p past it. Only register numbers are checked here, as they index
// regs directly; slot numbers and word counts are checked by the effects that use them. stepOnce
// has to make sure beforehand that the bytes exist.
template <Operand Kind>
inline bool decode(const uint8_t *&p, uint32_t &out)
{
    if constexpr (Kind == Operand::None) {
        return true;
    } else if constexpr (Kind == Operand::Imm) {
        out = readU32(p);
        p += 4;
        return true;
    } else {
        out = *p++;
        if constexpr (Kind == Operand::Reg) {
            if (__builtin_expect(out >= VM_REGISTERS, 0)) {
                vm_error(VM_ERROR_UNCHANGED, "invalid register operand %u", out);
                return false;
            }
        }
        return true;
    }
}

// Has to agree with the bytes decode consumes: a register and an immediate give 1 + 1 + 4 = 6.
template <Operand O1, Operand O2, Operand O3>
constexpr uint32_t lengthOf()
{
    return 1 + zorv::isa::operandSize(O1) + zorv::isa::operandSize(O2) + zorv::isa::operandSize(O3);
}

} // namespace

// The code is stored before vm_fault_report runs, so fault handling sees the new one. The fault is
// raised whether or not the line passes the log filter.
void vm_error(int code, const char *format, ...)
{
    if (code != VM_ERROR_UNCHANGED)
        zorv_vm.flags = (zorv_vm.flags & ~VM_ERROR_MASK) | (uint32_t(code) & VM_ERROR_MASK);
    if (log_enabled(LOG_ERROR)) {
        char buffer[511];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        log_begin(LOG_ERROR) << buffer << '\n';
    }
    vm_fault_report();
}

// Null entries get the detached hook, not the one set earlier, so a partly filled set is allowed.
void vm_set_hooks(const VmHooks &hooks)
{
    g_hooks = hooks;
    for (unsigned i = 0; i < VM_SYSCALL_COUNT; ++i) {
        if (!g_hooks.systemCalls[i])
            g_hooks.systemCalls[i] = DetachedHooks.systemCalls[i];
    }
    if (!g_hooks.peripheralGet)
        g_hooks.peripheralGet = DetachedHooks.peripheralGet;
    if (!g_hooks.peripheralSet)
        g_hooks.peripheralSet = DetachedHooks.peripheralSet;
    if (!g_hooks.peripheralArea)
        g_hooks.peripheralArea = DetachedHooks.peripheralArea;
    if (!g_hooks.loaded)
        g_hooks.loaded = DetachedHooks.loaded;
    if (!g_hooks.segvEntered)
        g_hooks.segvEntered = DetachedHooks.segvEntered;
}

const VmHooks &vm_hooks()
{
    return g_hooks;
}

void vm_reset()
{
    zorv_vm = VmState{};
    decoded_run_reset();
}

namespace {

// One instruction at EIP of the given image view.
__attribute__((always_inline)) inline void stepOnce(VmState &vm, const uint8_t *image, uint32_t size)
{
    const uint32_t eip = vm.regs[VM_EIP];
    // codeEnd comes from the machine state, size from the image view passed in. Passing the first
    // test does not prove that image[eip] exists, so both are needed.
    if (eip >= vm.codeEnd) {
        vm_error(VM_ERROR_UNCHANGED, "tried executing beyond text section");
        return;
    }
    if (eip >= size) {
        vm_fault_report();
        return;
    }
    const uint8_t opcode = image[eip];
    switch (opcode) {
// EIP is advanced before the effect runs, so exec_CALL can save it as the return address and jumps
// can simply overwrite it. An instruction cut off by the image end is not decoded: with size 100,
// a 6-byte one at 96 would end at 102, so EIP becomes 97 and the step faults. The 64-bit sum
// cannot wrap.
#define ZORV_OPCODE(name, byte, mnemonic, o1, o2, o3)                         \
    case byte: {                                                              \
        constexpr uint32_t length = lengthOf<o1, o2, o3>();                   \
        if (uint64_t(eip) + length > size) {                                  \
            vm.regs[VM_EIP] = eip + 1;                                        \
            vm_fault_report();                                                \
            return;                                                           \
        }                                                                     \
        vm.regs[VM_EIP] = eip + length;                                       \
        const uint8_t *p = image + eip + 1;                                   \
        uint32_t x1 = 0, x2 = 0, x3 = 0;                                      \
        if (!decode<o1>(p, x1) || !decode<o2>(p, x2) || !decode<o3>(p, x3))   \
            return;                                                           \
        exec_##name(vm, x1, x2, x3);                                          \
        return;                                                               \
    }
#include "Opcodes.def"
#undef ZORV_OPCODE
    default:
        // An unknown byte has no known length, so EIP moves on by one.
        vm.regs[VM_EIP] = eip + 1;
        unknownOpcode(opcode);
        return;
    }
}

} // namespace

void vm_step()
{
    // The image may have changed since vm_load (the emulator writes it), so
    // every fetch is checked against its current size.
    stepOnce(zorv_vm, image_data(), image_size());
}

void vm_step_in(const uint8_t *image, uint32_t size)
{
    stepOnce(zorv_vm, image, size);
}

void vm_set_decoded_run(bool on)
{
    g_decodedRun = on;
}

bool vm_decoded_run()
{
    return g_decodedRun;
}

uint32_t vm_run_batch(uint32_t maxSteps)
{
    VmState &vm = zorv_vm;
    // Nothing inside a step changes the image, so its view holds for the batch.
    const uint8_t *image = image_data();
    const uint32_t size = image_size();
    if (g_decodedRun)
        return decoded_run_batch(maxSteps, image, size);
    uint32_t steps = 0;
    // The conditions are tested before the step, so a batch can return 0 without executing
    // anything, and a step that faults or halts is still counted.
    while (steps < maxSteps && !(vm.flags & (VM_HALT | VM_SEGV | VM_SUSP)) && vm_timers_queued == 0 &&
           !console_pending()) {
        stepOnce(vm, image, size);
        ++steps;
    }
    return steps;
}

// The flags are read again after the step because it may set them. SEGV takes precedence when both
// are set.
int vm_exec()
{
    if (!(zorv_vm.flags & (VM_SEGV | VM_HALT)))
        vm_step();
    if (zorv_vm.flags & VM_SEGV)
        return 10;
    if (zorv_vm.flags & VM_HALT)
        return 9;
    return 0;
}

// SUSP and queued timers do not end this loop; only SEGV or HALT does.
int vm_run()
{
    int result;
    while ((result = vm_exec()) == 0) {
    }
    return result;
}

uint32_t vm_flags()
{
    return zorv_vm.flags;
}

uint32_t vm_result()
{
    return zorv_vm.regs[VM_EAX];
}

void vm_vectors(uint32_t out[VEC_COUNT])
{
    std::memcpy(out, zorv_vm.vectors, sizeof zorv_vm.vectors);
}

// The comparison is strict, so a handler is not interrupted by its own level. enterInterrupt does
// not ask, so callers have to.
bool vm_can_interrupt(uint32_t level)
{
    return zorv_vm.isr < level;
}

// A slot outside the stack reads as 0 without a fault, unlike in vm_stack_get.
uint32_t vm_stack_slot(uint32_t slot)
{
    return slot < VM_STACK_WORDS ? readU32(zorv_vm.window + slotOffset(slot)) : 0;
}

bool vm_stack_get(uint64_t slot, uint32_t &value)
{
    return slotGet(zorv_vm, slot, value);
}

bool vm_stack_set(uint64_t slot, uint32_t value)
{
    return slotSet(zorv_vm, slot, value);
}

// ---- address map ----

uint32_t vm_read32(uint32_t address)
{
    VmState &vm = zorv_vm;
    if (address >= VM_PERIPH_BASE)
        return g_hooks.peripheralGet(address, vm_fault_report);
    if (address >= VM_RAM_BASE && address <= VM_RAM_LAST_WORD)
        return readU32(vm.window + (address - VM_RAM_BASE));
    if (address >= VM_DATA_BASE && address <= VM_DATA_LAST) {
        // The low 24 bits are the offset in the data section, and all four bytes must lie inside:
        // in a 10-byte section 6 is the last good offset, as 7 + 4 exceeds 10. The first
        // comparison keeps the subtraction from wrapping.
        const uint32_t k = address & 0xFFFFFF;
        if (vm.dataEnd >= vm.dataStart && uint64_t(k) + 4 <= vm.dataEnd - vm.dataStart)
            return image_read_u32(vm.dataStart + k);
    } else if (address < VM_IMAGE_END) {
        return image_read_u32(address);
    }
    vm_fault_report();
    return 0;
}

// Only the window and the peripherals take writes; other addresses fault and give 0.
uint32_t vm_write32(uint32_t address, uint32_t value)
{
    if (address >= VM_RAM_BASE && address <= VM_RAM_LAST_WORD) {
        writeU32(zorv_vm.window + (address - VM_RAM_BASE), value);
        return value;
    }
    if (address >= VM_PERIPH_BASE)
        return g_hooks.peripheralSet(address, value, vm_fault_report);
    vm_error(VM_ERROR_UNCHANGED, "tried writing .text or .data section at %08x", address);
    return 0;
}

namespace {

// An offset equal to the size is accepted and gives an empty area: with 100 bytes, 100 yields size
// 0 and 101 faults. The offset is 64-bit because dataStart plus a 24-bit offset may pass 32 bits.
bool imageArea(uint64_t offset, VmArea &area)
{
    const uint32_t size = image_size();
    if (offset > size) {
        vm_fault_report();
        return false;
    }
    const uint8_t *data = image_data();
    static const uint8_t nothing = 0;
    area.data = data ? data + offset : &nothing;
    area.size = size - uint32_t(offset);
    return true;
}

} // namespace

// Checks the start address alone, not a length as vm_read32 does, so the caller has to stay within
// area.size.
bool vm_resolve(uint32_t address, VmArea &area)
{
    VmState &vm = zorv_vm;
    area = VmArea{nullptr, 0};
    if (address >= VM_PERIPH_BASE)
        return g_hooks.peripheralArea(address, area);
    if (address >= VM_RAM_BASE) {
        // Offset 200 in a 768-byte window leaves 568 bytes, so an area may reach across RAM into
        // the stack. Past the window the result is false without a fault.
        const uint32_t k = address & 0xFFFFFF;
        if (k >= VM_WINDOW_BYTES)
            return false;
        area.data = vm.window + k;
        area.size = VM_WINDOW_BYTES - k;
        return true;
    }
    if (address >= VM_DATA_BASE) {
        const uint32_t k = address & 0xFFFFFF;
        // Without this test an empty section would resolve to image bytes that do not belong to
        // it.
        if (vm.dataStart == vm.dataEnd) {
            vm_error(VM_ERROR_UNCHANGED, "tried reading data section at %u, which is missing", k);
            return false;
        }
        return imageArea(uint64_t(vm.dataStart) + k, area);
    }
    return imageArea(address, area);
}

// ---- interrupt entries ----

namespace {

// need has to equal 8 + argCount, the words pushed below, because this one test replaces the check
// in each push. With 128 words, ESP 120 still takes a need of 8; at 121 nothing is pushed and the
// entry ends in a fault.
void enterInterrupt(uint32_t need, uint32_t level, uint32_t routine, const uint32_t *args, unsigned argCount)
{
    VmState &vm = zorv_vm;
    if (uint64_t(vm.regs[VM_ESP]) + need > VM_STACK_WORDS) {
        vm_error(VM_ERROR_STACK_OVERFLOW, "stack overflow at internal function call");
        return;
    }
    pushUnchecked(vm, vm.regs[VM_EAX]);
    pushUnchecked(vm, vm.regs[VM_EBX]);
    pushUnchecked(vm, vm.regs[VM_ECX]);
    pushUnchecked(vm, vm.regs[VM_EDX]);
    pushUnchecked(vm, vm.isr);
    pushUnchecked(vm, vm.regs[VM_EIP]);
    // The previous level is on the stack by now, so exec_RET can bring it back.
    vm.isr = level;
    pushUnchecked(vm, vm.regs[VM_EBP]);
    // This marker in the return address slot makes exec_RET restore the six saved words as well.
    pushUnchecked(vm, 0xFFFFFFFFu);
    // EBP points at the slot with the old EBP, as exec_RET expects, so the arguments start at EBP
    // + 2.
    vm.regs[VM_EBP] = vm.regs[VM_ESP] - 2;
    for (unsigned i = 0; i < argCount; ++i)
        pushUnchecked(vm, args[i]);
    vm.regs[VM_EIP] = routine;
}

} // namespace

// The routine comes from the caller, so no vector is consulted; the other three entries ignore the
// event when their vector is 0.
void vm_irq_timer(uint32_t routine)
{
    enterInterrupt(8, ISR_TIMER, routine, nullptr, 0);
}

void vm_irq_msg()
{
    if (zorv_vm.vectors[VEC_MSG] == 0)
        return;
    enterInterrupt(8, ISR_MSG, zorv_vm.vectors[VEC_MSG], nullptr, 0);
}

void vm_irq_exti(uint32_t pin, uint32_t level)
{
    if (zorv_vm.vectors[VEC_EXTI] == 0)
        return;
    const uint32_t args[] = {level, pin}; // last argument first
    enterInterrupt(10, ISR_EXTI, zorv_vm.vectors[VEC_EXTI], args, 2);
}

void vm_irq_ack(uint32_t status)
{
    if (zorv_vm.vectors[VEC_ACK] == 0)
        return;
    const uint32_t args[] = {status};
    enterInterrupt(9, ISR_ACK, zorv_vm.vectors[VEC_ACK], args, 1);
}

// The flag is set and the hook called even when the script has no handler. With one, the record
// overwrites slots 0 to 4 instead of being pushed, so it needs no stack room and no valid ESP.
// vm_exec takes no step while the flag stays set.
void vm_segv()
{
    VmState &vm = zorv_vm;
    vm.flags |= VM_SEGV;
    g_hooks.segvEntered();
    if (vm.vectors[VEC_SEGV] == 0)
        return;
    // Must be built before the registers are overwritten. Slots 0 and 1 form the handler's frame
    // with a saved EBP and return address of 0; the earlier ESP, EAX and EIP follow in slots 2 to
    // 4.
    const uint32_t record[] = {0, 0, vm.regs[VM_ESP], vm.regs[VM_EAX], vm.regs[VM_EIP]};
    for (uint32_t slot = 0; slot < 5; ++slot)
        writeU32(vm.window + slotOffset(slot), record[slot]);
    vm.regs[VM_EBP] = 0;
    vm.regs[VM_ESP] = 5;
    vm.regs[VM_EIP] = vm.vectors[VEC_SEGV];
}
