#pragma once

#include "Machine.h"

#include <cstdint>

// What the machine reaches in the layers above it: the built-in functions
// (system calls), the peripheral blocks and the hardware's notes at load and
// at a segmentation fault. The machine calls them through this table so that
// it depends on nothing above it; the hardware layer installs the table at
// start-up (zorv_hal_attach). Until then, or for an entry left empty, a
// built-in or a peripheral access is a machine fault and the notes do nothing.

using VmFaultRoutine = void (*)();

// The built-in functions, in the order of their opcodes.
enum VmSystemCall : unsigned {
    VM_SYSCALL_MEMCPY,
    VM_SYSCALL_MEMCMP,
    VM_SYSCALL_MEMSET,
    VM_SYSCALL_STOI,
    VM_SYSCALL_SPRINTF,
    VM_SYSCALL_CONTAINS_LITERALS,
    VM_SYSCALL_CONTAINS_NUMBERS,
    VM_SYSCALL_DELAY,
    VM_SYSCALL_SLEEP,
    VM_SYSCALL_TIMER,
    VM_SYSCALL_TSTOP,
    VM_SYSCALL_RESUME,
    VM_SYSCALL_COUNT,
};

struct VmHooks {
    void (*systemCalls[VM_SYSCALL_COUNT])();
    // Word access at an address from VM_PERIPH_BASE; onFault is called when
    // the address is no register.
    uint32_t (*peripheralGet)(uint32_t address, VmFaultRoutine onFault);
    uint32_t (*peripheralSet)(uint32_t address, uint32_t value, VmFaultRoutine onFault);
    // The byte area a peripheral address stands for (vm_resolve).
    bool (*peripheralArea)(uint32_t address, VmArea &area);
    void (*loaded)();       // vm_load, once the image is valid
    void (*segvEntered)();  // vm_segv, once SEGV is set
};

// Installs the hooks; empty entries get the machine's own fallbacks.
void vm_set_hooks(const VmHooks &hooks);
const VmHooks &vm_hooks();

// The number of queued script timers: the timers keep it, the run loops stop
// on it between instructions without a call.
extern uint32_t vm_timers_queued;
