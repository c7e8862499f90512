// The decoded run against the plain stepping loop: the same program, started
// from the same state, must pass through exactly the same machine states.
// The plain loop runs one instruction per batch and records the state after
// each; the decoded run takes batches of changing sizes (so every batch end
// falls somewhere else in its straight runs and fused records) and its state
// after each batch must equal the plain state after as many instructions.
// The log (fault lines) must match as well.

#include "RunnerFixture.h"

#include "ChildProcess.h"
#include "InstructionSet.h"
#include "TestImage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
namespace isa = zorv::isa;

namespace {

// A copy of everything the two runs are compared by: registers, interrupt level, flags and the
// memory window. The plain run keeps one of these for each instruction, so the cost in memory
// grows with maxSteps times the window size.
struct MachineState {
    uint32_t regs[VM_REGISTERS];
    uint32_t isr;
    uint32_t flags;
    uint8_t window[VM_WINDOW_BYTES];

    // Reads the global machine, so it has to be called between batches, before the next event or
    // batch changes the state it is meant to record.
    static MachineState now()
    {
        MachineState state;
        std::copy(std::begin(zorv_vm.regs), std::end(zorv_vm.regs), state.regs);
        state.isr = zorv_vm.isr;
        state.flags = zorv_vm.flags;
        std::copy(std::begin(zorv_vm.window), std::end(zorv_vm.window), state.window);
        return state;
    }

    bool operator==(const MachineState &other) const
    {
        return std::equal(std::begin(regs), std::end(regs), other.regs) && isr == other.isr &&
               flags == other.flags && std::equal(std::begin(window), std::end(window), other.window);
    }

    // Leaves the window out because it would swamp the message; compareDecoded adds a "memory
    // differs" note instead when the windows are unequal.
    std::string text() const
    {
        std::ostringstream out;
        out << std::hex;
        for (unsigned i = 0; i < VM_REGISTERS; ++i)
            out << isa::registerName(i) << "=" << regs[i] << " ";
        out << "isr=" << isr << " flags=" << flags;
        return out.str();
    }
};

// Something done to the machine between instructions: an interrupt, a write
// into the image as the emulator's upload does.
using Events = std::map<uint64_t, std::function<void()>>;

// The vector index is one less than the instruction count: states[0] is the state after the first
// instruction, so the state after n instructions is states[n - 1]. The state before the first
// instruction is not kept.
struct Trace {
    std::vector<MachineState> states; // after instruction 1, 2, ...
    std::string log;
};

// One pass through the list is 5503 instructions. For a loop of nine instructions a round that is
// 611 rounds and 4 over, so each pass ends at another place in the round. The batches of 1 pin
// single instructions, while 4096 and 1000 leave room for long stretches without a stop.
constexpr unsigned BatchSizes[] = {1, 2, 3, 5, 8, 13, 4096, 7, 64, 1, 1, 31, 250, 4, 1000, 17};

// Both runs use the same global machine and the fixture's log, one after the other. The plain run
// therefore has to be copied into a Trace completely before the decoded run calls start and wipes
// both.
class DecodedRunTest : public RunnerFixture
{
protected:
    // Starts the image afresh: the state every run begins from.
    void start(const std::vector<uint8_t> &image)
    {
        vm_reset();
        zorv_hal_reset();
        // Cleared after the resets and before the load, so the log compared at the end holds what
        // loading and running wrote and nothing from the run before.
        log.str(std::string());
        image_assign(image.data(), uint32_t(image.size()));
        ASSERT_EQ(vm_load(), 0) << log.str();
    }

    // Records the reference run. The number of states doubles as the count of instructions done,
    // so an event with key n happens after instruction n and before the next one; key 0 would come
    // before the first instruction.
    Trace plainTrace(const std::vector<uint8_t> &image, uint64_t maxSteps, const Events &events)
    {
        start(image);
        vm_set_decoded_run(false);
        Trace trace;
        while (trace.states.size() < maxSteps) {
            const auto event = events.find(trace.states.size());
            if (event != events.end())
                event->second();
            // A batch that ran nothing means the machine has stopped. No state is recorded for it,
            // which keeps the length of states equal to the number of instructions run.
            if (vm_run_batch(1) == 0)
                break;
            trace.states.push_back(MachineState::now());
        }
        trace.log = log.str();
        return trace;
    }

    // Runs the decoded form against the plain trace; reports the first
    // difference.
    void compareDecoded(const std::vector<uint8_t> &image, uint64_t maxSteps, const Events &events,
                        const Trace &plain)
    {
        start(image);
        vm_set_decoded_run(true);
        uint64_t done = 0;
        // round only picks the batch size, while done counts instructions. The two drift apart
        // because a batch may be cut short below or may run fewer instructions than it was given.
        for (unsigned round = 0; done < maxSteps; ++round) {
            const auto event = events.find(done);
            if (event != events.end())
                event->second();
            uint64_t batch = BatchSizes[round % std::size(BatchSizes)];
            // Events are found by their exact key, so a batch must not run across one. With done
            // at 95, a batch size of 13 and an event at 100, the batch is cut to 5. upper_bound
            // looks strictly past done, so the event just carried out cannot cut the batch to 0.
            const auto nextEvent = events.upper_bound(done);
            if (nextEvent != events.end())
                batch = std::min(batch, nextEvent->first - done);
            // Both runs end at the same instruction when maxSteps is what stops them; without this
            // cut the last batch could go past the end of the plain trace.
            batch = std::min(batch, maxSteps - done);
            const uint32_t ran = vm_run_batch(uint32_t(batch));
            ASSERT_LE(ran, batch);
            if (ran == 0)
                break;
            done += ran;
            // Has to come before the lookup below, which would otherwise read past the recorded
            // states. As ran is not 0 here, done - 1 cannot wrap around.
            ASSERT_LE(done, plain.states.size()) << "the decoded run went on past the plain run's end";
            const MachineState &expected = plain.states[done - 1];
            const MachineState actual = MachineState::now();
            ASSERT_TRUE(actual == expected) << "after instruction " << done << "\n decoded: " << actual.text()
                                            << "\n plain:   " << expected.text()
                                            << (std::equal(std::begin(actual.window), std::end(actual.window),
                                                           expected.window)
                                                    ? ""
                                                    : "\n (memory differs)");
        }
        // The check inside the loop catches a decoded run that goes on too long; this one catches
        // a run that stopped too early, where every state compared so far was equal.
        EXPECT_EQ(done, plain.states.size()) << "the runs stopped at different instructions";
        EXPECT_EQ(log.str(), plain.log);
        vm_set_decoded_run(true);
    }

    // Each event is carried out twice, once in each run, so it must act on the machine alone and
    // keep no state of its own between calls. A program that does not end by itself is compared
    // over its first maxSteps instructions.
    void expectSameRun(const std::vector<uint8_t> &image, uint64_t maxSteps = 200000,
                       const Events &events = Events())
    {
        const Trace plain = plainTrace(image, maxSteps, events);
        compareDecoded(image, maxSteps, events, plain);
    }
};

// ---- hand-made images for what the compiler does not emit ----

struct ImageCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other names in the list.
    const char *name;
    // Called inside the test, so the image is built when its own test runs and not when the list
    // is set up.
    std::function<TestImage()> make;
};

// Found by GoogleTest through the argument's type; without it a parameter would be printed as raw
// bytes.
void PrintTo(const ImageCase &image, std::ostream *out)
{
    *out << image.name;
}

// A loop of n rounds around `body`, counting in slot 0 of main's frame.
TestImage loopAround(uint32_t rounds, const std::function<void(TestImage &)> &body)
{
    TestImage t;
    t.op(isa::SPVI, {0});                       // slot 0: counter
    const uint32_t top = t.here();
    // The body starts with the round number in EBX, from 1 up to and including rounds. It may
    // change EAX and EBX, as the test loads both again, but it must leave the counter in slot 0
    // and EBP as it found them, or the loop loses count.
    t.op(isa::STOS, {isa::EBX, 0}).op(isa::ADDV, {isa::EBX, 1}).op(isa::SSVR, {0, isa::EBX});
    body(t);
    t.op(isa::STOS, {isa::EAX, 0}).op(isa::STO, {isa::EBX, rounds}).op(isa::LESS, {isa::EAX, isa::EBX});
    const uint32_t jump = t.here();
    t.op(isa::JMP, {top, 0});
    // A jmp is an opcode byte and two 4-byte targets, taken for non-zero and for zero. The second
    // target is the offset after the jump, known only now, and it sits 5 bytes in: 1 for the
    // opcode and 4 for the first target.
    t.patch32(jump + 5, t.here());
    t.op(isa::STOS, {isa::EAX, 0}).op(isa::HALT);
    return t;
}

const ImageCase imageCases[] = {
    {"arithmetic_and_division_by_zero_register",
     [] {
         return loopAround(40, [](TestImage &t) {
             t.op(isa::STOS, {isa::EAX, 0}).op(isa::STO, {isa::ECX, 7}).op(isa::MUL, {isa::EAX, isa::ECX});
             t.op(isa::MODV, {isa::EAX, 5}).op(isa::STO, {isa::EDX, 30}).op(isa::SUB, {isa::EDX, isa::EBX});
             t.op(isa::DIV, {isa::ECX, isa::EDX}); // divides by 0 in round 30
         });
     }},
    {"division_by_zero_in_fused_sequences",
     [] {
         // The same copy, load and divide pattern twice: first with the constant 3 as second
         // operand, then with EDX, which is 5 - 5 = 0 in round 5.
         return loopAround(10, [](TestImage &t) {
             t.op(isa::STO, {isa::EDX, 5}).op(isa::SUB, {isa::EDX, isa::EBX});   // 5 - round
             t.op(isa::CPY, {isa::ECX, isa::EBX}).op(isa::STO, {isa::EAX, 3}).op(isa::FRAC, {isa::ECX, isa::EAX});
             t.op(isa::CPY, {isa::ECX, isa::EBX}).op(isa::STO, {isa::EAX, 3}).op(isa::REM, {isa::EAX, isa::EDX});
         });
     }},
    {"division_by_zero_after_a_copy_and_a_load",
     [] {
         return loopAround(10, [](TestImage &t) {
             // The zero comes up in round 6 and reaches the remainder through the copy in ECX, not
             // from the register it was computed in. The push and the pop after it cancel out, so
             // the stack is as deep in every round.
             t.op(isa::STO, {isa::EDX, 6}).op(isa::SUB, {isa::EDX, isa::EBX});   // 6 - round
             t.op(isa::CPY, {isa::ECX, isa::EDX}).op(isa::STOS, {isa::EAX, 0}).op(isa::MOD, {isa::EAX, isa::ECX});
             t.op(isa::SPVR, {isa::EAX}).op(isa::SRW, {1});
         });
     }},
    {"division_by_zero_loaded_from_slots",
     [] {
         return loopAround(10, [](TestImage &t) {
             // The pushed 7 - round becomes slot 1, above the counter in slot 0, so both operands
             // come from slots and the second is 0 in round 7. The final pop takes slot 1 off
             // again, which puts the next round's push in the same place.
             t.op(isa::STO, {isa::EDX, 7}).op(isa::SUB, {isa::EDX, isa::EBX}).op(isa::SPVR, {isa::EDX});
             t.op(isa::STOS, {isa::ECX, 0}).op(isa::STOS, {isa::EAX, 1}).op(isa::MOD, {isa::ECX, isa::EAX});
             t.op(isa::SSVR, {1, isa::EAX}).op(isa::SRW, {1});
         });
     }},
    {"division_by_zero_after_a_load_through_a_copy",
     [] {
         // Without -O an operation's first operand is loaded through the
         // second's register, which is loaded again: `stos a,k; cpy b,a`
         // (or `sto a,imm; cpy b,a`), then `stos a,k2`. Slot 1 holds
         // 5 - round: the remainder by it faults in round 5.
         return loopAround(10, [](TestImage &t) {
             t.op(isa::STO, {isa::EDX, 5}).op(isa::SUB, {isa::EDX, isa::EBX}).op(isa::SPVR, {isa::EDX});
             t.op(isa::STOS, {isa::EAX, 0}).op(isa::CPY, {isa::ECX, isa::EAX}).op(isa::STOS, {isa::EAX, 1});
             t.op(isa::MOD, {isa::ECX, isa::EAX}).op(isa::SSVR, {1, isa::EAX});
             t.op(isa::STO, {isa::EAX, 40}).op(isa::CPY, {isa::ECX, isa::EAX}).op(isa::STOS, {isa::EAX, 0});
             t.op(isa::FRAC, {isa::ECX, isa::EAX}).op(isa::SPVR, {isa::EAX}).op(isa::SRW, {2});
         });
     }},
    {"load_and_copy_whose_source_keeps_the_value",
     [] {
         // The copy's source (EDX, which nothing else writes) is not loaded
         // again: the three are no head.
         return loopAround(5, [](TestImage &t) {
             t.op(isa::STOS, {isa::EDX, 0}).op(isa::CPY, {isa::ECX, isa::EDX}).op(isa::STOS, {isa::EAX, 0});
             t.op(isa::ADD, {isa::ECX, isa::EAX});
         });
     }},
    {"block_end_whose_pop_faults_after_a_move_into_its_own_slot",
     [] {
         // A block's last assignment, its pop and the jump back: the move
         // loads slot 1 and then writes it; the pop takes more words than
         // the stack holds, so the plain steps take over from the load.
         TestImage t;
         t.op(isa::SPVI, {0});
         const uint32_t top = t.here();
         t.op(isa::STOS, {isa::EBX, 0}).op(isa::ADDV, {isa::EBX, 1}).op(isa::SSVR, {0, isa::EBX});
         t.op(isa::SPVI, {9}).op(isa::STO, {isa::EDX, 3});
         // In the first round ECX must end up as 9, the pushed value, and slot 1 as 1. If slot 1
         // were already written when the steps are taken again from the load, ECX would read 1
         // instead.
         t.op(isa::STOS, {isa::ECX, 1}).op(isa::SSVR, {1, isa::EBX});
         t.op(isa::SRW, {100}).op(isa::STO, {isa::EIP, top});
         return t;
     }},
    {"two_pushed_loads_where_the_first_push_writes_the_second_slot",
     [] {
         // Two arguments of a call: the first push writes slot 1, which the
         // second load then reads (ECX: the loop's test leaves it alone).
         return loopAround(5, [](TestImage &t) {
             // In round 3 the first push puts 3 into slot 1, and ECX must then be 3. Doing both
             // loads before the pushes would give ECX whatever the slot held earlier.
             t.op(isa::STOS, {isa::EAX, 0}).op(isa::SPVR, {isa::EAX});
             t.op(isa::STOS, {isa::ECX, 1}).op(isa::SPVR, {isa::ECX}).op(isa::SRW, {2});
         });
     }},
    {"division_by_constant_zero",
     [] { return loopAround(10, [](TestImage &t) { t.op(isa::STO, {isa::EAX, 9}).op(isa::DIVV, {isa::EAX, 0}); }); }},
    {"jump_into_the_middle_of_an_instruction",
     [] {
         TestImage t;
         // `sto %EBX, 0xE1000000 | ...`: its immediate holds a `sto` of its own.
         t.op(isa::STO, {isa::EAX, 3});
         const uint32_t outer = t.here();
         // The immediate's bytes are E1, the number of ECX, 2A and 00. Entered at outer + 2, they
         // are a sto that takes the first two nops as the rest of its own immediate. Both readings
         // meet again at the third nop, offset outer + 8.
         t.op(isa::STO, {isa::EBX, 0x0000E1u | (isa::ECX << 8) | (0x2Au << 16)}); // inner: sto %ECX, 0x2A..
         t.op(isa::NOP).op(isa::NOP).op(isa::NOP);
         // EAX goes from 3 to 2, 1 and 0, so the bytes run once from the start of the outer
         // instruction and twice from its middle before the jump falls through to the halt.
         t.op(isa::SUBV, {isa::EAX, 1}).op(isa::JMP, {outer + 2, 0});
         t.patch32(t.here() - 4, t.here());
         t.op(isa::HALT);
         return t;
     }},
    {"computed_jump_into_a_run_of_nops",
     [] {
         TestImage t;
         t.op(isa::STO, {isa::EAX, 4}).op(isa::STO, {isa::EBX, 0});
         const uint32_t loop = t.here();
         t.op(isa::ADDV, {isa::EDX, 1});
         const uint32_t nops = t.here();
         for (int i = 0; i < 6; ++i)
             t.op(isa::NOP);
         // The first pass runs all six nops, the later ones only the last three, since EBX points
         // at the fourth. EAX starts at 4, which gives three such jumps, and the addition before
         // the nops happens just once.
         t.op(isa::SUBV, {isa::EAX, 1}).op(isa::STO, {isa::EBX, nops + 3});
         const uint32_t test = t.here();
         // Both targets are counted from the jmp itself, which is 9 bytes long: test + 9 is the
         // copy into EIP, and test + 12 is the instruction after that 3-byte copy.
         t.op(isa::JMP, {test + 9, test + 12});
         t.op(isa::CPY, {isa::EIP, isa::EBX}); // into the middle of the nops
         t.op(isa::STO, {isa::ECX, loop}).op(isa::HALT);
         return t;
     }},
    {"jump_into_a_run_of_bytes_that_are_no_instructions",
     [] {
         TestImage t;
         t.op(isa::STO, {isa::EAX, 1});
         const uint32_t jump = t.here();
         t.op(isa::JMP, {0, 0}).bytes({0, 0, 0x77, 0, 0}).op(isa::HALT);
         // The five bytes start at jump + 9, so the target is the third of them, 0x77. The run is
         // entered in its middle and not at its first byte. EAX is 1, so the second target, left
         // at 0, is not taken.
         t.patch32(jump + 1, jump + 9 + 2);
         return t;
     }},
    {"running_into_a_jump_table_and_unknown_opcode",
     [] {
         TestImage t;
         // Nothing jumps over the table: after tbl the machine runs on into its two words, 1 and
         // 2, as if they were code.
         t.op(isa::STO, {isa::EAX, 1}).op(isa::SPVI, {5}).op(isa::TBL, {2});
         t.bytes({1, 0, 0, 0, 2, 0, 0, 0});
         return t;
     }},
    {"unknown_opcode", [] { return loopAround(3, [](TestImage &t) { t.bytes({0x77}); }); }},
    {"register_operand_out_of_range",
     [] { return loopAround(3, [](TestImage &t) { t.bytes({isa::CPY, 1, 9}); }); }},
    {"eip_as_operand_and_computed_jumps",
     [] {
         TestImage t;
         t.op(isa::SPVR, {isa::EIP}).op(isa::STO, {isa::EAX, 4});
         // EBX is the offset of the subtraction, so copying it into EIP later repeats the
         // subtraction and the test. EAX counts 4 down to 0, which makes three jumps back before
         // the run goes on.
         t.op(isa::CPY, {isa::EBX, isa::EIP}); // EBX: the next instruction's offset
         t.op(isa::SUBV, {isa::EAX, 1});
         const uint32_t test = t.here();
         t.op(isa::JMP, {test + 9, test + 12});
         t.op(isa::CPY, {isa::EIP, isa::EBX});
         t.op(isa::SUM, {isa::EAX, isa::EIP}).op(isa::HALT);
         return t;
     }},
    {"stack_overflow_by_pushed_results",
     [] {
         return loopAround(200, [](TestImage &t) { t.op(isa::STO, {isa::EAX, 1}).op(isa::SUM, {isa::EBX, isa::EAX}).op(isa::SPVR, {isa::EAX}); });
     }},
    {"stack_overflow_by_pushes",
     [] { return loopAround(200, [](TestImage &t) { t.op(isa::SPVI, {7}).op(isa::SPVR, {isa::EBX}); }); }},
    {"frame_slot_outside_the_stack",
     [] {
         return loopAround(10, [](TestImage &t) {
             // Slots count from EBP: 120 + 3 is still inside the stack, while 120 + 9 = 129 is
             // past its end.
             t.op(isa::STO, {isa::EBP, 120}).op(isa::STOS, {isa::EAX, 3}).op(isa::SSVI, {9, 1});
         });
     }},
    {"frame_slot_outside_the_stack_after_a_jump",
     [] {
         // EBP near the stack's end: the loop's own slot still fits, the
         // jump's target reads past the end.
         TestImage t;
         t.op(isa::STO, {isa::EBP, 125});
         const uint32_t top = t.here();
         // Slot 1 is stack word 125 + 1 = 126, which exists, so the loop can finish. Slot 5 after
         // the loop would be word 130, which does not, and it is first touched as the jump's
         // target.
         t.op(isa::STOS, {isa::EAX, 1}).op(isa::ADDV, {isa::EAX, 1}).op(isa::SSVR, {1, isa::EAX});
         t.op(isa::STO, {isa::EBX, 4}).op(isa::LESS, {isa::EAX, isa::EBX});
         const uint32_t jump = t.here();
         t.op(isa::JMP, {top, 0});
         t.patch32(jump + 5, t.here());
         t.op(isa::STOS, {isa::EDX, 5}).op(isa::HALT);
         return t;
     }},
    {"block_locals_pushed_until_the_stack_is_full",
     [] { return loopAround(200, [](TestImage &t) { t.op(isa::SPVI, {7}).op(isa::STOS, {isa::EAX, 0}).op(isa::SSVR, {1, isa::EAX}); }); }},
    {"block_left_by_a_jump_and_a_pop_past_the_stack",
     [] {
         // Each round pushes a local and leaves the block with a pop and a
         // jump; the last round pops more than the stack holds.
         TestImage t;
         t.op(isa::SPVI, {0});
         const uint32_t top = t.here();
         // The local pushed here is slot 1 only because each earlier round popped its own. The
         // counter in slot 0 goes up to 50: rounds 1 to 49 leave through the pop of 1, and round
         // 50 leaves through the pop of 9 with just two words on the stack.
         t.op(isa::SPVI, {3}).op(isa::STOS, {isa::EAX, 0}).op(isa::SSVR, {1, isa::EAX});
         t.op(isa::ADDV, {isa::EAX, 1}).op(isa::SSVR, {0, isa::EAX});
         t.op(isa::STO, {isa::EBX, 50}).op(isa::LESS, {isa::EAX, isa::EBX});
         const uint32_t jump = t.here();
         t.op(isa::JMP, {0, 0});
         const uint32_t pop = t.here();
         t.op(isa::SRW, {1}).op(isa::STO, {isa::EIP, top});
         const uint32_t last = t.here();
         t.op(isa::SRW, {9}).op(isa::STO, {isa::EIP, top});
         // Both ways out of the block lie after the jump, so both targets are filled in once their
         // offsets are known: the first at jump + 1, the second at jump + 5.
         t.patch32(jump + 1, pop);
         t.patch32(jump + 5, last);
         return t;
     }},
    {"calls_returns_and_a_bad_return_address",
     [] {
         TestImage t;
         const uint32_t skip = t.here();
         t.op(isa::STO, {isa::EIP, 0});
         const uint32_t function = t.here();
         // Slot 2 is the argument, because the caller pushes EBP, EIP and then the argument before
         // the call, and counts all three in it. The calls with 0, 1 and 2 leave 5, 6 and 7 in
         // EAX.
         t.op(isa::STOS, {isa::EBX, 2}).op(isa::ADDV, {isa::EBX, 5}).op(isa::CPY, {isa::EAX, isa::EBX});
         t.op(isa::RET);
         // The first instruction jumps over the function. Its target is the immediate of a sto,
         // which follows the opcode and the register byte, hence the 2.
         t.patch32(skip + 2, t.here());
         for (int i = 0; i < 3; ++i)
             t.op(isa::SPVR, {isa::EBP}).op(isa::SPVR, {isa::EIP}).op(isa::SPVI, {uint32_t(i)}).op(isa::CALL, {function, 3});
         // A return to an offset beyond the code section.
         t.op(isa::SPVR, {isa::EBP}).op(isa::SPVI, {0x7000}).op(isa::STO, {isa::EBP, 0}).op(isa::RET);
         return t;
     }},
    {"call_with_more_arguments_than_the_stack_holds",
     [] { return loopAround(2, [](TestImage &t) { t.op(isa::CALL, {TestImage::CodeStart, 9}); }); }},
    {"memory_words_in_ram_and_rom",
     [] {
         TestImage t;
         const uint32_t words = t.array({11, 22, 33});
         // The body needs the array's offset before the loop is built, so the array is made in an
         // image of its own and its data handed over below. Inside the lambda, t is the loop's
         // image and not that one.
         TestImage u = loopAround(5, [words](TestImage &t) {
             t.op(isa::STO, {isa::ECX, 0x20000010}).op(isa::RWUR, {isa::ECX, isa::EBX});
             t.op(isa::RRUR, {isa::EDX, isa::ECX}).op(isa::RWUP, {isa::EDX, 0x20000020});
             t.op(isa::RRUI, {isa::EAX, 0x20000020}).op(isa::RWUI, {isa::ECX, 99});
             t.op(isa::RRUI, {isa::EAX, words + 1}).op(isa::STO, {isa::ECX, words + 5});
             t.op(isa::RRUR, {isa::EDX, isa::ECX}).op(isa::STO, {isa::ECX, 0x200000FC});
             t.op(isa::RWUR, {isa::ECX, isa::EDX}).op(isa::RRUR, {isa::EAX, isa::ECX});
         });
         u.data = t.data;
         return u;
     }},
    {"reading_the_stack_by_its_address_faults",
     [] {
         TestImage t;
         t.op(isa::SPVI, {5}).op(isa::SAD, {isa::EDX, 0}).op(isa::RRUR, {isa::EAX, isa::EDX}).op(isa::HALT);
         return t;
     }},
    {"peripheral_words",
     [] {
         return loopAround(3, [](TestImage &t) {
             t.op(isa::STO, {isa::ECX, 0x41000000}).op(isa::RRUR, {isa::EAX, isa::ECX});
             t.op(isa::STO, {isa::ECX, 0x41110000}).op(isa::RWUI, {isa::ECX, 16});
         });
     }},
    {"write_into_the_code_area_faults",
     [] { return loopAround(4, [](TestImage &t) { t.op(isa::STO, {isa::ECX, 40}).op(isa::RWUI, {isa::ECX, 0}); }); }},
    {"running_off_the_end_of_the_code",
     [] {
         TestImage t;
         // There is no halt, so the machine goes on past the last instruction; both runs must stop
         // there in the same way.
         t.op(isa::STO, {isa::EAX, 2}).op(isa::ADDV, {isa::EAX, 1});
         return t;
     }},
    {"stack_pointer_and_frame_moved_by_arithmetic",
     [] {
         return loopAround(30, [](TestImage &t) {
             t.op(isa::SPVI, {1}).op(isa::SPVI, {2}).op(isa::CPY, {isa::ECX, isa::ESP});
             t.op(isa::SUBV, {isa::ECX, 2}).op(isa::CPY, {isa::EBP, isa::ECX}).op(isa::STOS, {isa::EDX, 1});
             // EBP has to be 0 again before the loop's own test, which reads the counter as slot
             // 0. With EBP still moved, that slot would be another word of the stack.
             t.op(isa::SSVR, {0, isa::EDX}).op(isa::STO, {isa::EBP, 0}).op(isa::SRW, {2});
         });
     }},
    {"built_ins_and_machine_instructions",
     [] {
         return loopAround(3, [](TestImage &t) {
             t.op(isa::IRQD).op(isa::IRQE).op(isa::NOP).op(isa::SPVI, {5}).op(isa::SPVI, {0x20000040});
             // The pop takes off the three words pushed for mcp, so each round starts with the
             // counter alone on the stack.
             t.op(isa::SPVI, {0x20000000}).op(isa::MCP).op(isa::SRW, {3});
         });
     }},
};

class DecodedRunImageTest : public DecodedRunTest, public ::testing::WithParamInterface<ImageCase>
{
};

TEST_P(DecodedRunImageTest, PassesThroughTheSameStates)
{
    expectSameRun(GetParam().make().build());
}

INSTANTIATE_TEST_SUITE_P(Images, DecodedRunImageTest, ::testing::ValuesIn(imageCases),
                         [](const ::testing::TestParamInfo<ImageCase> &info) { return std::string(info.param.name); });

// A counting loop, changed between instructions as an upload does, and
// interrupted at given instructions: both runs see the same events at the
// same instruction boundaries.
TEST_F(DecodedRunTest, ImageWritesAndInterruptsBetweenInstructions)
{
    TestImage t = loopAround(500, [](TestImage &t) { t.op(isa::STO, {isa::ECX, 5}).op(isa::ADD, {isa::EDX, isa::ECX}); });
    // The handler's code lies after the loop's halt, so it is reached through the vector set below
    // and not by running on.
    const uint32_t handler = t.here();
    t.op(isa::STO, {isa::EDX, 1000});
    const uint32_t jump = t.here();
    t.op(isa::STO, {isa::EIP, jump + 6}); // to the `ret`, as `return` does
    t.op(isa::RET);
    t.vectors[VEC_EXTI] = handler;
    // Walks from the start of the code at 36 over spvi (5), stos (3), addv (6) and ssvr (3) to the
    // sto at 53, then over its opcode and register to 55. It must be changed whenever the start of
    // loopAround changes.
    constexpr uint32_t addend = 36 + 5 + 3 + 6 + 3 + 2; // the immediate of `sto %ECX, 5`
    Events events;
    // The program runs for about 4500 instructions, nine a round, so all the events fall well
    // inside the loop.
    events[100] = [] { vm_irq_exti(3, 1); };
    events[101] = [] {
        if (vm_can_interrupt(ISR_EXTI)) // taken: the routine is still running
            vm_irq_exti(4, 0);
    };
    events[333] = [] {
        const uint8_t seven[4] = {7, 0, 0, 0};
        // Changes the 5 being added into a 7 while the loop is running. A decoded run that went on
        // using what it had read from the old bytes would still add 5, and EDX would differ.
        image_write(addend, seven, 4);
    };
    events[900] = [] { vm_irq_exti(5, 1); };
    events[1500] = [] {
        // Turns `sto %ECX, 7` into `add %ECX, %ECX; nop; nop; nop`.
        const uint8_t code[6] = {isa::ADD, isa::ECX, isa::ECX, isa::NOP, isa::NOP, isa::NOP};
        // Starts at the sto's opcode and replaces its 6 bytes with 3 + 1 + 1 + 1, so the
        // instructions behind it keep their offsets. One instruction has become four, so a round
        // is now 12 instructions and ECX doubles in each instead of being loaded.
        image_write(addend - 2, code, 6);
    };
    expectSameRun(t.build(), 200000, events);
}

// ---- every program of the compiler's corpus, compiled both ways ----

const fs::path corpusDir = fs::path(ZORV_SOURCE_DIR) / "tests" / "compiler" / "programs";

struct CorpusProgram {
    fs::path path;
    std::string name;
    std::vector<std::string> args; // zorvc's options for the program (without -O and -o)
    std::vector<std::string> files;
};

void PrintTo(const CorpusProgram &program, std::ostream *out)
{
    *out << program.path.generic_string();
}

// Splits at any white space; empty or blank text gives an empty list, which callers have to expect
// before they take the first word.
std::vector<std::string> words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Runs while the tests are being registered. The error code keeps a folder that can't be read from
// throwing at that point: the walk ends and the programs found so far are used.
std::vector<CorpusProgram> corpusPrograms()
{
    std::vector<CorpusProgram> programs;
    std::error_code error;
    for (fs::recursive_directory_iterator it(corpusDir, error), end; !error && it != end; it.increment(error)) {
        // The first part of the path below the corpus folder, so the two folder names are skipped
        // at the top level along with all they contain.
        const std::string top = fs::relative(it->path(), corpusDir).begin()->string();
        if (it->is_directory() && (top == "include" || top == "known-bugs")) {
            // Takes effect at the next increment, which the continue leads to straight away;
            // without it the walk would still go down into the folder.
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->path().extension() != ".zos")
            continue;
        CorpusProgram program;
        program.path = it->path();
        program.name = fs::relative(it->path(), corpusDir).replace_extension().generic_string();
        // Serves as test name and image file name, so "a/b-c" becomes "a_b_c". Two programs whose
        // paths differ only in such characters would clash. The cast is needed because isalnum is
        // undefined for negative char values.
        std::replace_if(program.name.begin(), program.name.end(), [](char c) { return !std::isalnum(uint8_t(c)); }, '_');
        std::ifstream in(it->path());
        bool compiles = true;
        // Only the unbroken block of // lines at the top of the program is read; the first other
        // line, even a blank one, ends it.
        for (std::string line; std::getline(in, line) && line.rfind("//", 0) == 0;) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            // The key is the first word between the slashes and the first colon: "// defines: A
            // B=2" gives "defines" and adds -D A -D B=2. An ordinary sentence in that block counts
            // too if it starts with a key and has a colon. Paths under "files" are taken from the
            // program's own folder, the one under "bsp" from the source root.
            const std::string key = words(line.substr(2, colon - 2)).empty() ? "" : words(line.substr(2, colon - 2))[0];
            const std::string value = line.substr(colon + 1);
            if (key == "expect-error")
                compiles = false;
            else if (key == "files")
                program.files = words(value);
            else if (key == "defines")
                for (const std::string &define : words(value))
                    program.args.insert(program.args.end(), {"-D", define});
            else if (key == "bsp")
                program.args.insert(program.args.end(), {"-b", (fs::path(ZORV_SOURCE_DIR) / words(value).at(0)).string()});
        }
        if (compiles)
            programs.push_back(program);
    }
    // Directory order is not specified, so sorting gives the tests the same order on every
    // machine.
    std::sort(programs.begin(), programs.end(),
              [](const CorpusProgram &a, const CorpusProgram &b) { return a.name < b.name; });
    return programs;
}

class DecodedRunCorpusTest : public DecodedRunTest, public ::testing::WithParamInterface<CorpusProgram>
{
};

// Each optimisation level gives a different image, and each image is compared with its own plain
// run; the two levels are not compared with each other.
TEST_P(DecodedRunCorpusTest, PassesThroughTheSameStates)
{
    const CorpusProgram &program = GetParam();
    const fs::path work = fs::path(ZORV_DECODED_WORK_DIR);
    fs::create_directories(work);
    for (const bool optimise : {false, true}) {
        SCOPED_TRACE(program.path.string() + (optimise ? " with -O" : " without -O"));
        const fs::path imagePath = work / (program.name + (optimise ? "_O1.zcs" : "_O0.zcs"));
        // Clears away an image left by an earlier run, so what is read below can only come from
        // this compilation.
        fs::remove(imagePath);
        std::vector<std::string> args = program.args;
        if (optimise)
            args.push_back("-O");
        args.insert(args.end(), {"-o", imagePath.string(), program.path.string()});
        for (const std::string &file : program.files)
            args.push_back((program.path.parent_path() / file).string());
        ChildOptions options;
        options.timeoutMs = 30000;
        const ChildResult compiled = runChild(std::string(ZORV_BIN_DIR) + "/zorvc", args, options);
        if (compiled.exitCode != 0)
            continue; // programs for one optimisation level only: the corpus test covers them
        std::ifstream in(imagePath, std::ios::binary);
        // The extra parentheses around the first argument keep the line from being read as the
        // declaration of a function.
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(image.empty());
        expectSameRun(image);
        // An ASSERT inside the helpers only returns from the helper itself, so the failure has to
        // be asked for here to keep the next level from running after it.
        if (HasFatalFailure())
            return;
    }
}

// The name function returns the cleaned name from corpusPrograms, as GoogleTest does not accept
// slashes, dots or dashes in a test name.
INSTANTIATE_TEST_SUITE_P(Corpus, DecodedRunCorpusTest, ::testing::ValuesIn(corpusPrograms()),
                         [](const ::testing::TestParamInfo<CorpusProgram> &info) { return info.param.name; });

} // namespace
