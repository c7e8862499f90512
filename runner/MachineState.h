#pragma once

#include "InstructionSet.h"

#include <cstdint>

// The state of the one Zorv virtual machine of velmora-zdb: registers,
// interrupt level, memory window, section bounds, vectors and flags, with the
// constants that describe them. The machine (Machine.h) runs it; the hardware
// layer, the dumps, the console and the servers read and change it.
//
// This header depends on the instruction set only, so that the hardware
// layer, the dumps and the servers can take the state without the machine's
// run functions.
//
// The runner's modules depend one way: each includes only modules of its
// own layer and of the layers listed before it (scripts/runner-layers.py
// lists every include and checks this):
//   base          Log, ConsoleEvents (the pending-signal word: the process
//                 sleep must see Ctrl+C), the instruction set, the command
//                 line parser, the disassembly library (zorv_disasm)
//   image store   ImageStore: bounds-checked bytes; an overrun is a result,
//                 not a fault
//   machine       MachineState; Machine (Machine.h, MachineHooks.h,
//                 MachineStep.h, Machine.cpp, MachineImage.cpp,
//                 ImageLoader.cpp, DecodedRun); FaultReport
//   hardware      HalTrace; Hal (HalPeripherals, HalRing, HalTimers);
//                 Builtins; HalBoard, each using only those before it
//   console and   Console, ConsoleCommands, ConsoleInput, ConsoleMode,
//   servers       DisassemblerMode, VmDumps, ProgramEntry, net/
// The machine reaches the built-ins and the peripherals only through the
// hook table of MachineHooks.h, which HalBoard installs at start-up
// (zorv_hal_attach) and with zorv_hal_reset; the run loops stop on the
// timers' vm_timers_queued. Inside the machine, the decoded run and the plain
// step call each other (the decoded run falls back to the plain step).
//
// Process-wide state is kept in one style: variables of static storage at
// file scope. A file's own state has a `g_` name in its anonymous namespace
// and is reached through that file's functions; only words that the run
// loops or several files read without a call are `extern`. All of it:
//   Machine.cpp         zorv_vm (extern, declared here), g_decodedRun, g_hooks,
//                       vm_timers_queued (extern, written by HalTimers.cpp)
//   DecodedRun.cpp      g_decoded (the decoded form of the code section)
//   ImageStore.cpp      g_image, g_generation
//   FaultReport.cpp     g_runMode, g_deviceConfig, g_sink
//   HalPeripherals.cpp  g_hal (pins, ROM, message, time text, scratch)
//   HalRing.cpp         g_ring
//   HalTimers.cpp       g_wakeUp, g_timers
//   Log.cpp             g_mask, g_stream, g_nullStream
//   ConsoleEvents.cpp   g_events (written by the signal handler)
//   Console.cpp         g_console
//   net/DebugServer.cpp g_line;  net/EmulatorProtocol.cpp g_reply
//   net/TcpServer.cpp   g_server;  net/ServingModes.cpp g_listenFailed
//   net/Slip.cpp        slip_decoder (extern)

enum : unsigned { VM_EAX = 0, VM_EBX, VM_ECX, VM_EDX, VM_EIP, VM_EBP, VM_ESP };

enum : uint32_t {
    VM_ERROR_MASK = 0xFF,
    VM_SEGV = 0x100,
    VM_SUSP = 0x200,
    VM_IRQD = 0x400,
    VM_HALT = 0x800,
    VM_ACK_ON = 0x1000,
    VM_CRYPT = 0x2000,
};

// Error codes kept in the low byte of the flags word.
enum : int {
    VM_ERROR_UNCHANGED = -1,
    VM_ERROR_STACK_OVERFLOW = 7,
    VM_ERROR_STACK_CORRUPTION = 8,
    VM_ERROR_UNKNOWN_OPCODE = 9,
};

enum : unsigned { VEC_MAIN = 0, VEC_EXTI, VEC_MSG, VEC_ACK, VEC_SEGV, VEC_BSS, VEC_COUNT };

// Interrupt levels ("@ISR").
enum : uint32_t { ISR_MAIN = 0, ISR_TIMER = 1, ISR_MSG = 2, ISR_EXTI = 3, ISR_ACK = 4 };

// The geometry comes from the instruction set, which the compiler shares.
constexpr uint32_t VM_REGISTERS = zorv::isa::RegisterCount;
constexpr uint32_t VM_STACK_WORDS = zorv::isa::StackWords;
constexpr uint32_t VM_RAM_BYTES = zorv::isa::RamWindowBytes;
constexpr uint32_t VM_WINDOW_BYTES = VM_RAM_BYTES + 4 * VM_STACK_WORDS; // 768

constexpr uint32_t VM_IMAGE_END = 0x08000000;   // image offsets below this
constexpr uint32_t VM_DATA_BASE = 0x08000000;   // data pool (ROM)
constexpr uint32_t VM_DATA_LAST = 0x1FFFFFFF;
constexpr uint32_t VM_RAM_BASE = zorv::isa::RamBase; // memory window
constexpr uint32_t VM_RAM_LAST_WORD = VM_RAM_BASE + VM_RAM_BYTES - 4;
constexpr uint32_t VM_WINDOW_LAST = 0x3FFFFFFF;
constexpr uint32_t VM_PERIPH_BASE = 0x40000000;

struct VmState {
    uint32_t regs[VM_REGISTERS];
    uint32_t isr;                       // interrupt level
    uint8_t window[VM_WINDOW_BYTES];    // RAM, then the stack (slot i at byte 764 - 4i)
    uint32_t codeStart, codeEnd;        // image offsets of the code section
    uint32_t dataStart, dataEnd;        // image offsets of the data pool; 0 and 0 when none
    uint32_t vectors[VEC_COUNT];
    uint32_t flags;
};

static_assert(VM_WINDOW_BYTES == 768 && VM_RAM_LAST_WORD == 0x200000FC, "the memory window's layout");

extern VmState zorv_vm;
