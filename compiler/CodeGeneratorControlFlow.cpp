// Control-flow contexts: conditionals, loops, switches, labels, returns and
// the end of a function. Forward jumps are placeholders patched in place.
#include "CodeGenerator.h"

#include "InstructionSet.h"

#include <algorithm>

namespace zorv {

// Emits the jumps of structured statements while the body code is still being written. Each begin
// call pushes a record on the open function's context, statements inside it store the positions of
// jumps written with target 0, and the matching end call goes back, re-emits them with the real
// target and restores the put position. Records nest as stacks, so calls must pair up innermost
// first. A switch is laid out as opening jump, body, dispatch, end, and the dispatch must be
// emitted between its body and endSwitch. Gotos to labels not yet defined, and returns, wait until
// endFunction.
void CodeGenerator::addJumpTarget(uint32_t address)
{
    if (m_jumpTargets.empty() || m_jumpTargets.back() < address) {
        m_jumpTargets.push_back(address);
        return;
    }
    // The last entry is at least `address` here, so lower_bound finds an element and never returns
    // the end iterator that `*at` could not read.
    const auto at = std::lower_bound(m_jumpTargets.begin(), m_jumpTargets.end(), address);
    if (*at != address)
        m_jumpTargets.insert(at, address);
}

bool CodeGenerator::isJumpTarget(uint32_t address) const
{
    return std::binary_search(m_jumpTargets.begin(), m_jumpTargets.end(), address);
}

void CodeGenerator::patchJump(uint32_t at, uint32_t target, std::ostream &out)
{
    // The placeholder is overwritten where it stands, so the new jump must take exactly as many
    // bytes as the one written with target 0.
    const uint32_t back = position(out);
    seek(out, at);
    jump(target, out);
    seek(out, back);
    addJumpTarget(target);
}

// Conditional placeholders need their own patch: patchJump would overwrite the test with an
// unconditional jump.
void CodeGenerator::patchBranchIfFalse(uint32_t at, uint32_t target, std::ostream &out)
{
    const uint32_t back = position(out);
    seek(out, at);
    branchIfFalse(target, out);
    seek(out, back);
    addJumpTarget(target);
}

// Emits the pop but leaves ctx->depth alone, because code after the jump in the same block still
// has its locals. At depth 5, leaving a loop begun at depth 3 emits `srw 2`; at equal depth
// nothing is emitted.
void CodeGenerator::popLocalsAbove(uint8_t depth, std::ostream &out)
{
    const FunctionContext *ctx = context();
    if (ctx && ctx->depth > depth)
        emitSrw(uint8_t(ctx->depth - depth), out);
}

CodeGenerator::Switch *CodeGenerator::innermostSwitch()
{
    FunctionContext *ctx = context();
    return ctx && !ctx->switches.empty() ? &ctx->switches.back() : nullptr;
}

bool CodeGenerator::beginIf(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx)
        return false;
    // The position is taken before the branch is written, so endIf can seek to the branch itself.
    // The two zeros mean that no else part has been seen.
    ctx->conditionals.push_back({position(out), 0, 0});
    branchIfFalse(0, out);
    return true;
}

void CodeGenerator::beginElse(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx || ctx->conditionals.empty())
        return;
    Conditional &cond = ctx->conditionals.back();
    cond.elseJump = position(out);
    jump(0, out);
    // Read after the jump is written: the false branch has to land behind the jump that ends the
    // true part, not on it.
    cond.elseStart = position(out);
}

void CodeGenerator::endIf(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx || ctx->conditionals.empty())
        return;
    const Conditional cond = ctx->conditionals.back();
    ctx->conditionals.pop_back();
    const uint32_t end = position(out);
    uint32_t final = end;
    seek(out, cond.branch);
    // Zero can stand for "no else" because code begins behind the 36-byte header, so no else part
    // starts at address 0.
    if (cond.elseStart == 0) {
        branchIfFalse(end, out);
    } else {
        branchIfFalse(cond.elseStart, out);
        if (m_optimization == 1 && end == cond.elseStart) {
            // The else part is empty: drop the jump over it.
            seek(out, cond.branch);
            // With the branch at 100, the jump at 120 and both elseStart and end at 126, the
            // branch is sent to 120 and the put position goes back there, so the next instruction
            // overwrites the unneeded jump.
            branchIfFalse(cond.elseJump, out);
            final = cond.elseJump;
        } else {
            seek(out, cond.elseJump);
            jump(end, out);
        }
    }
    seek(out, final);
    // Whatever follows the conditional can be reached by its branch, so switchBreak must not treat
    // a jump written just before this address as the end of the flow.
    addJumpTarget(final);
}

bool CodeGenerator::beginLoop(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx)
        return false;
    Loop loop;
    loop.start = position(out);
    loop.continueTarget = loop.start;
    // `break` and `continue` may be compiled in deeper blocks; this depth tells them how many
    // locals to pop before they jump.
    loop.depth = ctx->depth;
    ctx->loops.push_back(std::move(loop));
    ctx->breakables.push_back(Breakable::Loop);
    return true;
}

void CodeGenerator::loopExitIfFalse(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx || ctx->loops.empty())
        return;
    // Kept apart from `breaks` because endLoop must re-emit these as branches on false, not as
    // plain jumps.
    ctx->loops.back().exits.push_back(position(out));
    branchIfFalse(0, out);
}

bool CodeGenerator::continueLoop(std::ostream &out, std::string &error)
{
    FunctionContext *ctx = context();
    if (!ctx || ctx->loops.empty()) {
        error = "continue statement out of context";
        return false;
    }
    Loop &loop = ctx->loops.back();
    popLocalsAbove(loop.depth, out);
    if (loop.continueDeferred) {
        // Taken after the pop has been emitted, so that the later patch hits the jump and not the
        // `srw` before it.
        loop.continues.push_back(position(out));
        jump(0, out);
        return true;
    }
    jump(loop.continueTarget, out);
    return true;
}

void CodeGenerator::deferContinue()
{
    FunctionContext *ctx = context();
    if (ctx && !ctx->loops.empty())
        ctx->loops.back().continueDeferred = true;
}

void CodeGenerator::markContinueTarget(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx || ctx->loops.empty())
        return;
    Loop &loop = ctx->loops.back();
    const uint32_t here = position(out);
    loop.continueTarget = here;
    loop.continueDeferred = false;
    // Recorded even when no `continue` is waiting, since one compiled later jumps straight here
    // without a patch.
    addJumpTarget(here);
    for (uint32_t at : loop.continues)
        patchJump(at, here, out);
    // Cleared because endLoop sends whatever is left in this list to the loop's start.
    loop.continues.clear();
    seek(out, here);
}

bool CodeGenerator::repeatLoop(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx || ctx->loops.empty())
        return false;
    // Uses the start, not the continue target: in a `do`-`while`, `continue` goes to the condition
    // while the repeat goes back to the body.
    jump(ctx->loops.back().start, out);
    return true;
}

bool CodeGenerator::breakStatement(std::ostream &out, std::string &error)
{
    FunctionContext *ctx = context();
    if (!ctx || ctx->breakables.empty()) {
        error = "break statement out of context";
        return false;
    }
    // `break` leaves the innermost loop or switch, whichever is nearer.
    if (ctx->breakables.back() == Breakable::Switch) {
        popLocalsAbove(ctx->switches.back().depth, out);
        ctx->switches.back().breaks.push_back(position(out));
    } else {
        popLocalsAbove(ctx->loops.back().depth, out);
        ctx->loops.back().breaks.push_back(position(out));
    }
    jump(0, out);
    return true;
}

// Writes no jump back, so repeatLoop has to come first; otherwise the code runs on past the loop.
// Breaks and failed conditions are sent to the current position, and `continue` jumps whose target
// was never marked go to the loop's start.
bool CodeGenerator::endLoop(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx || ctx->loops.empty())
        return false;
    const Loop loop = ctx->loops.back();
    const uint32_t end = position(out);
    for (uint32_t at : loop.breaks)
        patchJump(at, end, out);
    for (uint32_t at : loop.exits)
        patchBranchIfFalse(at, end, out);
    for (uint32_t at : loop.continues)
        patchJump(at, loop.start, out);
    seek(out, end);
    ctx->loops.pop_back();
    auto last = std::find(ctx->breakables.rbegin(), ctx->breakables.rend(), Breakable::Loop);
    // A reverse iterator's base() is one element past the one it refers to; stepping on by one
    // first makes base() name the found element itself.
    if (last != ctx->breakables.rend())
        ctx->breakables.erase(std::next(last).base());
    return true;
}

bool CodeGenerator::beginSwitch(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx)
        return false;
    Switch sw;
    sw.jumpPosition = position(out);
    sw.depth = ctx->depth;
    ctx->switches.push_back(std::move(sw));
    ctx->breakables.push_back(Breakable::Switch);
    // Skips the body to reach the dispatch, which can only be written once the case addresses are
    // known. The dispatch expects the switch value in EAX.
    jump(0, out);
    return true;
}

bool CodeGenerator::addCase(uint32_t value, std::ostream &out)
{
    Switch *sw = innermostSwitch();
    if (!sw)
        return false;
    // A repeated value replaces the address stored before it.
    sw->cases[value] = position(out);
    return true;
}

bool CodeGenerator::setSwitchDefault(std::ostream &out)
{
    Switch *sw = innermostSwitch();
    if (!sw)
        return false;
    sw->defaultAddress = position(out);
    return true;
}

// Makes the end of the body the default target, replacing any address from setSwitchDefault. As
// the default then lands right here, switchBreak writes its jump even under optimisation, and
// unmatched values leave through it.
bool CodeGenerator::endSwitchBody(std::ostream &out)
{
    Switch *sw = innermostSwitch();
    if (!sw)
        return false;
    sw->defaultAddress = position(out);
    return switchBreak(out);
}

bool CodeGenerator::switchBreak(std::ostream &out)
{
    Switch *sw = innermostSwitch();
    if (!sw)
        return false;
    // Under optimisation a body that already ends in a jump needs none. Only
    // a `sto EIP` written last counts (a loaded constant is no jump), and
    // only when nothing (the default, a case, a label) lands right here:
    // such a target must still reach the jump to the end, not the dispatch.
    const uint32_t here = position(out);
    bool endsInJump = m_lastOpcode == isa::STO && lastEmitEndsHere(out) && !m_lastOperands.empty()
                   && m_lastOperands[0].value == isa::EIP && sw->defaultAddress != here
                   && !isJumpTarget(here);
    for (const auto &entry : sw->cases)
        endsInJump = endsInJump && entry.second != here;
    for (const auto &label : context()->labels)
        endsInJump = endsInJump && label.second.address != here;
    if (!(m_optimization > 0 && endsInJump)) {
        sw->breaks.push_back(here);
        jump(0, out);
    }
    return true;
}

namespace {

// The hash map has no fixed order. Sorting makes the compare chain repeatable and puts the
// smallest and largest values at the ends for the jump table.
std::vector<uint32_t> sortedCaseValues(const std::unordered_map<uint32_t, uint32_t> &cases)
{
    std::vector<uint32_t> values;
    values.reserve(cases.size());
    for (const auto &entry : cases)
        values.push_back(entry.first);
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

bool CodeGenerator::emitSwitchCompareChain(std::ostream &out, std::string &error)
{
    Switch *sw = innermostSwitch();
    if (!sw) {
        error = "not inside a switch block";
        return false;
    }
    sw->dispatchPosition = position(out);
    uint8_t r = 0;
    if (!acquireRegister(r))
        return false;
    // Each comparison loads its case value into EAX, so the switch value is moved to a scratch
    // register first.
    emitCpy(r, isa::EAX, out);
    for (uint32_t value : sortedCaseValues(sw->cases)) {
        emitSto(isa::EAX, value, out);
        emitOpRegReg(isa::CMP, isa::EAX, r, out);
        branchIfTrue(sw->cases[value], out);
    }
    jump(sw->defaultAddress, out);
    releaseRegister(r);
    return true;
}

bool CodeGenerator::emitSwitchTable(std::ostream &out, std::string &error)
{
    Switch *sw = innermostSwitch();
    if (!sw) {
        error = "statement out of context";
        return false;
    }
    if (sw->cases.size() >= 256) {
        error = "switch statement has too many branches";
        return false;
    }
    const std::vector<uint32_t> values = sortedCaseValues(sw->cases);
    if (values.empty()) {
        error = "switch statement has no case values for a jump table";
        return false;
    }
    const uint32_t min = values.front(), max = values.back();
    // The count operand is one byte: a wider range would leave table words
    // that no reader can skip.
    if (uint64_t(max) - min + 1 > MaxTableEntries) {
        error = "switch statement range is too wide for a jump table";
        return false;
    }
    emit(isa::TBL, {InstructionOperand::byte(max - min + 1)}, out);
    sw->tableAddress = position(out);
    // The 64-bit counter lets the loop end when max is 0xFFFFFFFF. Gaps get the default address:
    // cases 1, 2 and 4 write four words, the third being the default.
    for (uint64_t i = min; i <= max; ++i) {
        auto it = sw->cases.find(uint32_t(i));
        writeU32(out, it != sw->cases.end() ? it->second : sw->defaultAddress);
    }
    return true;
}

// Needs the table address and the default address to be set already. With min 3 and max 6, value 5
// becomes index 2, passes the limit of 3, is shifted to byte offset 8, and the table's third word
// is loaded into EIP, which makes the jump.
bool CodeGenerator::emitSwitchTableDispatch(uint32_t min, uint32_t max, std::ostream &out, std::string &error)
{
    Switch *sw = innermostSwitch();
    if (!sw) {
        error = "not inside a switch block";
        return false;
    }
    sw->dispatchPosition = position(out);
    uint8_t r = 0;
    if (!acquireRegister(r))
        return false;
    if (min != 0)
        emitOpRegImm(isa::SUBV, isa::EAX, min, out);
    emitCpy(r, isa::EAX, out);
    emitSto(isa::EAX, max - min, out);
    emitOpRegReg(isa::LEQ, r, isa::EAX, out);
    branchIfFalse(sw->defaultAddress, out);
    emitOpRegImm(isa::SHLV, r, 2, out);
    emitOpRegImm(isa::ADDV, r, sw->tableAddress, out);
    emitRrur(isa::EIP, r, out);
    releaseRegister(r);
    return true;
}

bool CodeGenerator::emitSwitchDispatch(std::ostream &out, std::string &error)
{
    Switch *sw = innermostSwitch();
    if (!sw) {
        error = "not inside a switch block";
        return false;
    }
    const std::vector<uint32_t> values = sortedCaseValues(sw->cases);
    bool dense = !values.empty() && uint64_t(values.back()) - values.front() + 1 <= MaxTableEntries;
    // Values 1, 3, 4 qualify and leave one gap in the table; 1, 2, 5 do not, because 2 and 5 are 3
    // apart. A switch without cases takes the chain, which then only jumps to the default.
    for (size_t i = 1; dense && i < values.size(); ++i)
        dense = values[i] - values[i - 1] <= 2;
    if (!dense)
        return emitSwitchCompareChain(out, error);
    // The table goes first because the dispatch embeds its address. Control does not run into the
    // table words: the body ends in a jump and the opening jump leads to the dispatch behind them.
    return emitSwitchTable(out, error) && emitSwitchTableDispatch(values.front(), values.back(), out, error);
}

bool CodeGenerator::endSwitch(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx || ctx->switches.empty())
        return false;
    const Switch sw = ctx->switches.back();
    // Without dispatch code the opening jump would be patched to address 0.
    if (sw.dispatchPosition == 0)
        return false;
    // The end lies behind the dispatch, so every recorded break jumps over it.
    const uint32_t end = position(out);
    patchJump(sw.jumpPosition, sw.dispatchPosition, out);
    for (uint32_t at : sw.breaks)
        patchJump(at, end, out);
    seek(out, end);
    ctx->switches.pop_back();
    auto last = std::find(ctx->breakables.rbegin(), ctx->breakables.rend(), Breakable::Switch);
    if (last != ctx->breakables.rend())
        ctx->breakables.erase(std::next(last).base());
    return true;
}

bool CodeGenerator::defineLabel(const std::string &name, std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx)
        return false;
    ctx->labels[name] = {position(out), ctx->depth};
    return true;
}

bool CodeGenerator::gotoLabel(const std::string &name, std::ostream &out, std::string &error)
{
    FunctionContext *ctx = context();
    if (!ctx) {
        error = "cannot jump outside a block";
        return false;
    }
    auto it = ctx->labels.find(name);
    if (it == ctx->labels.end()) {
        ctx->pendingGotos.push_back({name, position(out), ctx->depth});
        jump(0, out);
        return true;
    }
    // A goto pops no locals, so both ends must have the same frame depth. For a label not yet
    // defined, endFunction makes this check.
    if (it->second.depth != ctx->depth) {
        error = "cannot jump across variable declarations";
        return false;
    }
    jump(it->second.address, out);
    return true;
}

bool CodeGenerator::returnStatement(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx)
        return false;
    if (m_optimization > 0 && ctx->name == "main") {
        emitOp(isa::HALT, out);
        return true;
    }
    // Returns share the one closing instruction that endFunction writes at the end of the
    // function.
    ctx->returnJumps.push_back(position(out));
    jump(0, out);
    return true;
}

bool CodeGenerator::endFunction(std::ostream &out, std::string &error)
{
    FunctionContext *ctx = context();
    if (!ctx)
        return true;
    const uint32_t end = position(out);
    for (const PendingGoto &pending : ctx->pendingGotos) {
        auto it = ctx->labels.find(pending.label);
        if (it == ctx->labels.end()) {
            error = "label " + pending.label + " is not declared";
            return false;
        }
        if (it->second.depth != pending.depth) {
            error = "cannot jump across variable declarations";
            return false;
        }
        patchJump(pending.position, it->second.address, out);
    }
    for (uint32_t at : ctx->returnJumps)
        patchJump(at, end, out);
    seek(out, end);
    const uint8_t closing = ctx->name == "main" ? isa::HALT : isa::RET;
    // A patch above counts as the last instruction emitted, so the closing one is dropped only
    // when an identical one already ends exactly here.
    if (!(m_optimization > 0 && m_lastOpcode == closing && lastEmitEndsHere(out)))
        emitOp(closing, out);
    m_functions.pop_back();
    return true;
}

} // namespace zorv
