// The emulated board as a whole: its parts reset together, and attached with
// the built-in functions to the machine, which reaches them only through its
// hooks.

#include "Builtins.h"
#include "Hal.h"
#include "HalInternal.h"
#include "MachineHooks.h"

void zorv_hal_attach()
{
    VmHooks hooks{};
    hooks.systemCalls[VM_SYSCALL_MEMCPY] = builtin_memcpy;
    hooks.systemCalls[VM_SYSCALL_MEMCMP] = builtin_memcmp;
    hooks.systemCalls[VM_SYSCALL_MEMSET] = builtin_memset;
    hooks.systemCalls[VM_SYSCALL_STOI] = builtin_stoi;
    hooks.systemCalls[VM_SYSCALL_SPRINTF] = builtin_sprintf;
    hooks.systemCalls[VM_SYSCALL_CONTAINS_LITERALS] = builtin_contains_literals;
    hooks.systemCalls[VM_SYSCALL_CONTAINS_NUMBERS] = builtin_contains_numbers;
    hooks.systemCalls[VM_SYSCALL_DELAY] = builtin_delay;
    hooks.systemCalls[VM_SYSCALL_SLEEP] = builtin_sleep;
    hooks.systemCalls[VM_SYSCALL_TIMER] = builtin_timer;
    hooks.systemCalls[VM_SYSCALL_TSTOP] = builtin_tstop;
    hooks.systemCalls[VM_SYSCALL_RESUME] = builtin_resume;
    hooks.peripheralGet = zorv_hal_periph_get;
    hooks.peripheralSet = zorv_hal_periph_set;
    hooks.peripheralArea = zorv_hal_grab_address;
    hooks.loaded = zorv_hal_init;
    hooks.segvEntered = hal_asm_segv;
    vm_set_hooks(hooks);
}

void zorv_hal_reset()
{
    hal_peripherals_reset();
    hal_timers_reset();
    hal_ring_reset();
    zorv_hal_attach();
}
