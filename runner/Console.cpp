/*
 * Runs the interactive console as a small state machine: drive() calls the procedure for the
 * current state and moves to the state it returns, until that is FreeRun or End. Breaking in shows
 * the machine context and prompts; the prompt leads to a single step, a continued run or the end.
 * The procedures work on the global zorv_vm, whose flags tell when the program has stopped, and
 * quitting sets VM_HALT there.
 */
#include "Console.h"

#include "ConsoleCommands.h"
#include "ConsoleEvents.h"
#include "FaultReport.h"
#include "Hal.h"
#include "Machine.h"
#include "RunModes.h"
#include "TextDocumentWriter.h"
#include "TextNumbers.h"
#include "VmDumps.h"

#include <memory>
#include <unistd.h>

namespace {

// Either flag is enough for stopped() to end stepping.
constexpr uint32_t StopFlags = VM_HALT | VM_SEGV;
constexpr uint32_t TracePauseMs = 100;

bool isYes(const std::string &answer)
{
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
}

} // namespace

Console::Console(bool verbose, std::ostream &out, int input, std::ostream &prompt, std::ostream &errors)
    : m_verbose(verbose), m_out(out), m_input(input), m_prompt(prompt), m_errors(errors)
{
}

void Console::runVerbose()
{
    m_out << "Executing code:\n";
    TextDocumentWriter::writeVectorTable(m_out, zorv_vm.vectors);
    m_out.flush();
    // Subscribed before the first prompt, so that Ctrl+C during a traced run is collected by
    // console_take() and leads back to the prompt.
    console_subscribe(CONSOLE_ALL_EVENTS);
    drive(Next::BreakIn);
}

bool Console::breakIn()
{
    return drive(Next::BreakIn) == Next::FreeRun;
}

Console::Next Console::drive(Next next)
{
    for (;;) {
        switch (next) {
        case Next::BreakIn: next = breakInProcedure(); break;
        case Next::Step: next = run(false); break;
        case Next::Cont: next = run(true); break;
        case Next::TracedFreeRun: next = tracedFreeRun(); break;
        case Next::FreeRun:
        case Next::End: return next;
        }
    }
}

bool Console::stopped() const
{
    return (zorv_vm.flags & StopFlags) != 0;
}

bool Console::promptLine(std::string &line)
{
    m_prompt << "> ";
    m_prompt.flush();
    if (!m_input.readLine(line))
        return false;
    line = trim(line);
    return true;
}

Console::Next Console::breakInProcedure()
{
    if (zorv_vm.isr != ISR_MAIN) {
        if (zorv_vm.flags & VM_SUSP) {
            m_errors << "sleep(0) called inside ISR - this is a possible deadlock" << std::endl;
            zorv_vm.flags |= VM_HALT;
            return Next::End;
        }
        m_out << "> VM is currently inside an ISR. Run till ISR exit?\n";
        m_out.flush();
        std::string answer;
        // Any other answer, or the end of the input, leaves the machine inside the ISR and goes
        // straight on to the context dump and the prompt.
        if (promptLine(answer) && isYes(answer)) {
            while (!stopped() && zorv_vm.isr != ISR_MAIN) {
                // A routine that never returns can still be broken into.
                const uint32_t events = console_take();
                // Close is tested first: console_take() clears all pending events at once, so a
                // close that arrived together with Ctrl+C would otherwise be lost.
                if (events & CONSOLE_CLOSE)
                    return Next::End;
                if (events & (CONSOLE_CTRL_C | CONSOLE_CTRL_BREAK))
                    break;
                dump_context(m_out, vm_machine_view());
                hal_timer_check();
                vm_step();
            }
        }
    }
    dump_context(m_out, vm_machine_view());
    m_out.flush();
    return promptLoop();
}

Console::Next Console::promptLoop()
{
    std::string line;
    for (;;) {
        if (!promptLine(line)) {
            // The end of the input ends the console as quit does.
            zorv_vm.flags |= VM_HALT;
            return Next::End;
        }
        const ConsoleWords words = console_words(line);
        // An empty line gives an empty command, which matches nothing below and prints the command
        // list.
        const std::string command = words.empty() ? std::string() : words[0];
        if (command == "q" || command == "quit") {
            zorv_vm.flags |= VM_HALT;
            return Next::End;
        }
        if (command == "c" || command == "cont")
            return Next::Cont;
        if (command == "s" || command == "step")
            return Next::Step;

        if (command == "help")
            console_help(words, m_out);
        else if (command == "e" || command == "exti")
            console_exti(words, m_out);
        else if (command == "m" || command == "msg")
            console_msg(words, m_out);
        else if (command == "a" || command == "ack")
            console_ack(words, m_out);
        else if (command == "p" || command == "print")
            console_print(words, m_out);
        else if (command == "t" || command == "stack")
            console_stack(words, m_out);
        else if (command == "r" || command == "ram")
            console_ram(words, m_out);
        else
            m_out << ConsoleCommandList;
        m_out.flush();
    }
}

void Console::tracedStep()
{
    if (m_verbose)
        m_out << ">>>>STEP " << std::to_string(m_step) << "\n";
    vm_step_unless_sleeping();
    if (!m_verbose)
        return;
    m_out << ">>>>Output of STEP " << std::to_string(m_step) << "\n";
    // Counts in verbose mode only, and advances after both headings so that they carry the same
    // number.
    ++m_step;
    const MachineView machine = vm_machine_view();
    dump_registers(m_out, machine);
    dump_flags(machine.flags, m_out);
    m_out << "<<<<<<<<<<<<<<<<<<<\n";
    m_out.flush();
    sleep_ms(TracePauseMs);
}

Console::Next Console::run(bool cont)
{
    if (stopped())
        return Next::End;
    tracedStep();
    // In verbose mode a program that stops during cont goes back to the break-in procedure, so its
    // final state can still be examined; another step or cont then ends at the check above. A
    // single step that stops the program ends the console.
    if (stopped())
        return m_verbose && cont ? Next::BreakIn : Next::End;
    if (!cont)
        return Next::BreakIn;
    return m_verbose ? Next::TracedFreeRun : Next::FreeRun;
}

Console::Next Console::tracedFreeRun()
{
    for (;;) {
        // Events are looked at between steps, so a break leaves the machine after a completed
        // step.
        const uint32_t events = console_take();
        if (events & CONSOLE_CLOSE)
            return Next::End;
        if (events & (CONSOLE_CTRL_C | CONSOLE_CTRL_BREAK))
            return Next::BreakIn;
        tracedStep();
        if (stopped())
            return Next::End;
    }
}

namespace {

std::unique_ptr<Console> g_console;

} // namespace

Console &console_instance(bool verbose, std::ostream &out)
{
    // Only the first call creates the console. Later calls get the same object, and their verbose
    // and out arguments have no effect.
    if (!g_console)
        g_console = std::make_unique<Console>(verbose, out, STDIN_FILENO);
    return *g_console;
}


bool console_break_in(std::ostream &out)
{
    return console_instance(false, out).breakIn();
}

void console_run_verbose(std::ostream &out)
{
    console_instance(true, out).runVerbose();
}
