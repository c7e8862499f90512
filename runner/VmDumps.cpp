/*
 * Gathers the global machine's registers, flags, vectors and window into one view and hands it to
 * three dump writers in turn.
 */
#include "VmDumps.h"

#include "Machine.h"

MachineView vm_machine_view()
{
    MachineView view;
    view.registers = zorv_vm.regs;
    view.isrLevel = zorv_vm.isr;
    view.flags = zorv_vm.flags;
    view.vectors = zorv_vm.vectors;
    view.window = zorv_vm.window;
    return view;
}

void run_summary_dumps(std::ostream &out)
{
    const MachineView machine = vm_machine_view();
    dump_context(out, machine);
    dump_stack(machine, out);
    dump_ram(machine, out);
}
