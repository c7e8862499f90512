// Symbol access and calls: variables, the data pool with its literals and
// static arrays, peripheral registers, and calls with their signatures.
#include "CodeGenerator.h"

#include "InstructionSet.h"
#include "ZorvNodeNames.h"

#include <cstring>

namespace zorv {

// Loads a variable into EAX. Locals are looked up first, so a local hides a global of the same
// name.
bool CodeGenerator::loadVariable(const std::string &name, std::ostream &out, std::string &error)
{
    const int slot = localSlot(name);
    if (slot >= 0) {
        emitStos(isa::EAX, uint8_t(slot), out);
        return true;
    }
    auto global = m_globals.find(name);
    if (global != m_globals.end()) {
        emitRrui(isa::EAX, global->second, out);
        return true;
    }
    error = "undeclared identifier " + name;
    return false;
}

bool CodeGenerator::loadDereferenced(const std::string &name, std::ostream &out, std::string &error)
{
    if (!loadVariable(name, out, error)) {
        // Replaces the message from loadVariable() with one that names the failed operation.
        error = "cannot dereference " + name;
        return false;
    }
    // EAX holds the pointer and is overwritten by the word it points to.
    emitRrur(isa::EAX, isa::EAX, out);
    return true;
}

// Stores a register in a local or global. An unknown name gives false without an error text, so
// the caller has to supply one.
bool CodeGenerator::storeVariable(const std::string &name, uint8_t reg, std::ostream &out)
{
    const int slot = localSlot(name);
    if (slot >= 0) {
        emitSsvr(uint8_t(slot), reg, out);
        return true;
    }
    auto global = m_globals.find(name);
    if (global == m_globals.end())
        return false;
    // Outside any function the store goes to the initialisation code, which link() places ahead of
    // the jump to main.
    emitRwup(reg, global->second, context() ? out : m_globalInit);
    return true;
}

bool CodeGenerator::addressOf(const std::string &name, bool loadInstead, uint8_t target, std::ostream &out,
                              std::string &error)
{
    if (m_arrays.count(name)) {
        error = "cannot take address of a static array";
        return false;
    }
    // Here the variable's value ends up in EAX, and target is not used.
    if (loadInstead)
        return loadVariable(name, out, error);
    const int slot = localSlot(name);
    if (slot >= 0) {
        // A local's address depends on the frame and is computed at run time; a global's is a
        // known constant and needs only a `sto`.
        emit(isa::SAD, {InstructionOperand::byte(target), InstructionOperand::byte(uint32_t(slot))}, out);
        return true;
    }
    auto global = m_globals.find(name);
    if (global != m_globals.end()) {
        emitSto(target, global->second, out);
        return true;
    }
    error = "implicit declaration of " + name;
    return false;
}

// Reads the variable into a scratch register, applies opcode with value and writes the result
// back. The register holding value is only read. The name is checked before a register is taken,
// so an unknown name leaves none in use.
bool CodeGenerator::compoundAssignVariable(const std::string &name, uint8_t opcode, uint8_t value,
                                           std::ostream &out, std::string &error)
{
    const int slot = localSlot(name);
    auto global = m_globals.find(name);
    if (slot < 0 && global == m_globals.end()) {
        error = "implicit declaration of " + name;
        return false;
    }
    uint8_t r = 0;
    if (!acquireRegister(r)) {
        error = "too complex code - no free machine registers";
        return false;
    }
    if (slot >= 0) {
        emitStos(r, uint8_t(slot), out);
        emitOpRegReg(opcode, r, value, out);
        emitSsvr(uint8_t(slot), r, out);
    } else {
        emitRrui(r, global->second, out);
        emitOpRegReg(opcode, r, value, out);
        emitRwup(r, global->second, out);
    }
    releaseRegister(r);
    return true;
}

// Stores value at the address held in a register. CPY as opcode means a plain assignment; any
// other opcode is a compound one, which reads the old word, combines it with value and writes it
// back.
bool CodeGenerator::storeThroughPointer(uint8_t address, uint8_t value, uint8_t opcode, std::ostream &out,
                                        std::string &error)
{
    if (opcode == isa::CPY) {
        emitRwur(address, value, out);
        return true;
    }
    // EAX is the usual scratch register, but here it holds the address needed for the final write,
    // so another one is taken.
    if (address == isa::EAX) {
        uint8_t r = 0;
        if (!acquireRegister(r)) {
            error = "too complex code - no free machine registers";
            return false;
        }
        emitRrur(r, isa::EAX, out);
        emitOpRegReg(opcode, r, value, out);
        emitRwur(isa::EAX, r, out);
        releaseRegister(r);
        return true;
    }
    // Overwrites EAX before value is read, so value must be in another register on this path. The
    // result is left in EAX.
    emitRrur(isa::EAX, address, out);
    emitOpRegReg(opcode, isa::EAX, value, out);
    emitRwur(address, isa::EAX, out);
    return true;
}

// Returns the machine address of a literal, placing it in the pool on first use. Equal texts share
// one entry.
uint32_t CodeGenerator::stringLiteralAddress(const std::string &literal)
{
    // The literal arrives with its quotes, which are cut off here.
    const std::string text = literal.size() >= 2 ? literal.substr(1, literal.size() - 2) : std::string();
    auto it = m_literals.find(text);
    if (it != m_literals.end())
        return bsp().romAddress() + it->second.offset;
    const uint32_t offset = uint32_t(m_pool.size());
    // The stored length leaves out the terminating zero. With an empty pool, "on" gets offset 0
    // and length 2, and the next entry starts at 3.
    m_literals.emplace(text, LiteralEntry{offset, uint32_t(text.size())});
    m_pool += text;
    m_pool.push_back('\0');
    return bsp().romAddress() + offset;
}

// Appends an array as one count byte followed by four bytes per element, so three values take 13
// bytes. The returned offset is that of the count byte. Callers must have checked for a duplicate
// name and for more than 255 values, as the count would be cut off and an old entry replaced.
uint32_t CodeGenerator::appendArray(const std::string &name, const std::vector<uint32_t> &values, uint8_t numbers)
{
    const uint32_t offset = uint32_t(m_pool.size());
    m_arrays[name] = {offset, uint8_t(values.size()), numbers};
    m_pool.push_back(char(values.size()));
    for (uint32_t value : values) {
        char bytes[4];
        isa::writeU32(reinterpret_cast<uint8_t *>(bytes), value);
        m_pool.append(bytes, 4);
    }
    return offset;
}

// The elements are machine addresses of strings, not pool offsets; readData() converts them back.
bool CodeGenerator::defineStringArray(const std::string &name, const std::vector<uint32_t> &addresses,
                                      std::string &error)
{
    if (m_arrays.count(name)) {
        error = "redefinition of " + name;
        return false;
    }
    if (addresses.size() > 255) {
        error = "array size out of bounds";
        return false;
    }
    appendArray(name, addresses, 0);
    return true;
}

bool CodeGenerator::defineNumberArray(const std::string &name, const std::vector<uint32_t> &numbers,
                                      std::string &error)
{
    if (m_arrays.count(name)) {
        error = "redefinition of " + name;
        return false;
    }
    if (numbers.size() > 255) {
        error = "array size out of bounds";
        return false;
    }
    appendArray(name, numbers, 1);
    return true;
}

bool CodeGenerator::isNumberArray(const std::string &name) const
{
    auto it = m_arrays.find(name);
    return it != m_arrays.end() && it->second.numbers;
}

// An unknown name gives 0, the same as an empty array.
uint8_t CodeGenerator::arraySize(const std::string &name) const
{
    auto it = m_arrays.find(name);
    return it != m_arrays.end() ? it->second.count : 0;
}

// Points at the count byte, not at the first element. An unknown name gives 0.
uint32_t CodeGenerator::arrayAddress(const std::string &name) const
{
    auto it = m_arrays.find(name);
    return it != m_arrays.end() ? bsp().romAddress() + it->second.offset : 0;
}

// Reads an element back from the pool at compile time. An unknown array or an index out of range
// gives 0, which a caller cannot tell from a stored 0.
uint32_t CodeGenerator::arrayElement(const std::string &name, uint32_t index) const
{
    auto it = m_arrays.find(name);
    if (it == m_arrays.end() || index >= it->second.count)
        return 0;
    // Skips the count byte: for an array at offset 10, element 2 is at 10 + 1 + 8 = 19.
    const size_t at = size_t(it->second.offset) + 1 + 4 * size_t(index);
    if (at + 4 > m_pool.size())
        return 0;
    return isa::readU32(reinterpret_cast<const uint8_t *>(m_pool.data()) + at);
}

bool CodeGenerator::numberArrayContains(const std::string &name, uint32_t value) const
{
    if (!isNumberArray(name))
        return false;
    // The index stays below the size, so a 0 that matches here is a stored element and not the
    // out-of-range result.
    for (uint32_t i = 0; i < arraySize(name); ++i) {
        if (arrayElement(name, i) == value)
            return true;
    }
    return false;
}

bool CodeGenerator::stringArrayContains(const std::string &name, const std::string &literal) const
{
    const std::string text = literal.size() >= 2 ? literal.substr(1, literal.size() - 2) : std::string();
    // Decided from the text alone, as the machine decides it: whether the
    // literal was already placed in the pool does not matter.
    if (!m_arrays.count(name) || isNumberArray(name))
        return false;
    for (uint32_t i = 0; i < arraySize(name); ++i) {
        // The comparison covers the literal's length only.
        if (readData(arrayElement(name, i), uint32_t(text.size())) == text)
            return true;
    }
    return false;
}

std::string CodeGenerator::readData(uint32_t address, uint32_t length) const
{
    // An address below the ROM start wraps around to a very large offset, which the next check
    // turns into an empty result.
    const uint32_t offset = address - bsp().romAddress();
    if (offset >= m_pool.size())
        return std::string();
    // substr() shortens the length at the end of the pool. A zero byte does not stop it, so the
    // result can run into the next entry.
    return m_pool.substr(offset, length);
}

uint32_t CodeGenerator::peripheralRegisterAddress(const std::string &peripheral, const std::string &reg) const
{
    // The flag is needed because an offset of 0 is valid. The function's own result of 0 stands
    // for an unknown name.
    bool found = false;
    const int32_t offset = bsp().registerOffset(peripheral, reg, &found);
    return found ? bsp().halAddress() + uint32_t(offset) : 0;
}

uint32_t CodeGenerator::peripheralRegisterAccess(const std::string &peripheral, const std::string &reg) const
{
    return bsp().registerAccess(peripheral, reg, nullptr);
}

uint32_t CodeGenerator::peripheralAddress(const std::string &peripheral) const
{
    bool found = false;
    const uint32_t base = bsp().peripheralBase(peripheral, &found);
    return found ? bsp().halAddress() + base : 0;
}

// First half of a call: the caller then pushes the arguments and finishes with callFunction(). All
// checks come before the scope is opened and code is emitted, so a refused call leaves no trace.
bool CodeGenerator::prepareCall(const std::string &name, std::ostream &out, std::string &error)
{
    FunctionContext *ctx = context();
    if (!ctx) {
        error = "cannot invoke a function here";
        return false;
    }
    if (name == "main") {
        error = "this function is not callable";
        return false;
    }
    const bool builtin = isBuiltinFunction(name);
    if (!builtin && !isSpecialFunction(name) && !isFunction(name)) {
        error = "implicit declaration of function " + name;
        return false;
    }
    // Each register in use needs a frame slot of its own, so the room is checked before the first
    // one is pushed.
    if (!builtin && ctx->depth + m_registersInUse.size() > MaxFrameSlots) {
        error = "too many local variables to save the registers for a call";
        return false;
    }
    // Opened for builtins too, because callFunction() closes a scope after every successful call.
    // Builtins need neither saved registers nor frame words.
    beginScope();
    if (builtin)
        return true;
    Scope &scope = ctx->scopes.back();
    m_registersInUse.forEach([&](uint8_t reg) {
        // The slot is the depth before the push. At depth 3 with two registers in use they get
        // slots 3 and 4, and the two frame words below bring the depth to 7.
        scope.spilled[reg] = ctx->depth++;
        emitSpvr(reg, out);
    });
    // The saved registers are free for evaluating the arguments.
    m_registersInUse.clear();
    // These two words are the "+ 2" in emitFunctionCall() and in callFunction()'s
    // dropPushedWords().
    emitSpvr(isa::EBP, out);
    countPushedWord();
    emitSpvr(isa::EIP, out);
    countPushedWord();
    return true;
}

// Takes the words of a finished call off the counted depth; it emits nothing. The depth never
// drops below the spilled registers, which are still on the stack.
void CodeGenerator::dropPushedWords(size_t count)
{
    FunctionContext *ctx = context();
    if (!ctx)
        return;
    // The call's scope holds the spilled registers below the pushed words.
    const uint8_t floor = ctx->scopes.empty()
                        ? 0 : uint8_t(ctx->scopes.back().savedDepth + ctx->scopes.back().spilled.size());
    // With a saved depth of 3 and two spilled registers the floor is 5. At depth 8 (two frame
    // words, one argument), dropping 3 gives 5.
    ctx->depth = count >= size_t(ctx->depth - floor) ? floor : uint8_t(ctx->depth - count);
}

// Second half of a call, after prepareCall() and the arguments. It tries sprintf, builtins,
// special functions and the function table in that order; on success it emits the call, drops the
// pushed words and closes the scope. Go by the return value: error can hold notes on rejected
// signatures even when a later one matched.
bool CodeGenerator::callFunction(const std::string &name, const std::vector<uint32_t> &kinds, std::ostream &out,
                                 std::string &error)
{
    if (isReservedWord(name)) {
        error = "cannot call " + name + " - is a keyword";
        return false;
    }
    if (name == "main") {
        error = "main cannot be called explicitly";
        return false;
    }
    if (name == "sprintf") {
        // Set in advance for the early returns below and cleared on success.
        error = "none of the builtin function signatures matched for sprintf";
        if (kinds.size() <= 1 || (kinds[0] != KindImmediate && kinds[0] != KindIdentifier))
            return false;
        // sprintf takes any number of arguments, so no signature list can describe it. The first
        // must be an immediate or identifier; the others may also be literals.
        for (size_t i = 1; i < kinds.size(); ++i) {
            if (kinds[i] != KindImmediate && kinds[i] != KindIdentifier && kinds[i] != KindLiteral)
                return false;
        }
        // The argument count is passed in a single byte.
        if (kinds.size() > 255)
            return false;
        emitOp(isa::SPF, out);
        emitSrw(uint8_t(kinds.size()), out);
        dropPushedWords(kinds.size());
        if (context())
            endScope(out);
        error.clear();
        return true;
    }
    if (const std::vector<Signature> *signatures = builtinRecord(name)) {
        error.clear();
        for (const Signature &signature : *signatures) {
            if (matchSignature(signature, kinds, error)) {
                emitOp(signature.opcode, out);
                if (signature.count)
                    emitSrw(signature.count, out);
                // No "+ 2" here, since prepareCall() pushes no frame words for a builtin.
                dropPushedWords(kinds.size());
                if (context())
                    endScope(out);
                return true;
            }
        }
        error = "none of the builtin function signatures matched for " + name + "; " + error;
        return false;
    }
    if (const std::vector<Signature> *signatures = specialRecord(name)) {
        error.clear();
        for (const Signature &signature : *signatures) {
            if (matchSignature(signature, kinds, error)) {
                emitFunctionCall(name, signature.count, out);
                dropPushedWords(kinds.size() + 2);
                if (context())
                    endScope(out);
                return true;
            }
        }
        error = "none of the special function signatures matched; " + error;
        return false;
    }
    auto it = m_functionTable.find(name);
    if (it == m_functionTable.end()) {
        error = "implicit declaration of function " + name;
        return false;
    }
    // Checked before the count is cast to a byte below.
    if (kinds.size() > MaxCallArguments) {
        error = "too many arguments to function '" + name + "'";
        return false;
    }
    if (!checkArguments(name, it->second.kinds, kinds, &error))
        return false;
    emitFunctionCall(name, uint8_t(kinds.size()), out);
    dropPushedWords(kinds.size() + 2);
    if (context())
        endScope(out);
    return true;
}

void CodeGenerator::emitFunctionCall(const std::string &name, uint8_t argumentCount, std::ostream &out)
{
    // The call's word count includes the saved EBP and EIP, so three arguments give 5. main is
    // called without these two words.
    const uint8_t n = name == "main" ? argumentCount : uint8_t(argumentCount + 2);
    auto it = m_functionTable.find(name);
    // link() checks every name collected here against the reach of a call.
    m_calledFunctions.insert(name);
    if (it == m_functionTable.end()) {
        // Resolved by the linker if the function is defined later (a special
        // handler may be), reported as an undefined reference otherwise.
        m_callFixups[name].push_back({position(out), n});
        emitCall(0, n, out);
        return;
    }
    if (it->second.address == Undefined)
        m_callFixups[name].push_back({position(out), n});
    emitCall(it->second.address, n, out);
}

// Loads a function's address into EAX. The name must already be in the function table, though its
// address may still be open. An unknown name gives false and emits nothing.
bool CodeGenerator::loadFunctionAddress(const std::string &name, std::ostream &out)
{
    auto it = m_functionTable.find(name);
    if (it == m_functionTable.end())
        return false;
    if (it->second.address == Undefined)
        m_addressFixups[name].push_back({position(out), isa::STO});
    emitSto(isa::EAX, it->second.address, out);
    return true;
}

// Compares the arguments with a script function's parameters. Pass a null error for a silent
// check; otherwise the text is appended to what is there.
bool CodeGenerator::checkArguments(const std::string &name, const std::vector<uint32_t> &expected,
                                   const std::vector<uint32_t> &provided, std::string *error) const
{
    if (expected.size() != provided.size()) {
        if (error) {
            *error += "too " + std::string(provided.size() < expected.size() ? "few" : "many")
                    + " arguments to function '" + name + "'; note: expected " + std::to_string(expected.size())
                    + " arguments, provided " + std::to_string(provided.size());
        }
        return false;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        // Only parameters that expect an immediate are checked, and they accept an identifier too.
        // Other kinds pass with any argument.
        if (expected[i] == KindImmediate && provided[i] != KindImmediate && provided[i] != KindIdentifier) {
            if (error) {
                *error += "\nnote: candidate signature not viable: expected '" + nodeTypeName(expected[i])
                        + "' but argument is of type '" + nodeTypeName(provided[i]) + "' (at "
                        + std::to_string(i + 1) + ")";
            }
            return false;
        }
    }
    return true;
}

// Stricter than checkArguments(): every kind must be equal, except that an identifier may stand
// for an immediate. Each mismatch appends a note, so the notes of several candidates add up in
// error.
bool CodeGenerator::matchSignature(const Signature &signature, const std::vector<uint32_t> &provided,
                                   std::string &error) const
{
    if (signature.kinds.size() != provided.size()) {
        error += "\nnote: candidate signature not viable: expected " + std::to_string(signature.kinds.size())
               + " arguments, provided " + std::to_string(provided.size()) + "; ";
        return false;
    }
    for (size_t i = 0; i < provided.size(); ++i) {
        const uint32_t expected = signature.kinds[i];
        if (expected == provided[i] || (expected == KindImmediate && provided[i] == KindIdentifier))
            continue;
        error += "\nnote: candidate signature not viable: expected '" + nodeTypeName(expected)
               + "' but argument is of type '" + nodeTypeName(provided[i]) + "' (at " + std::to_string(i + 1) + "); ";
        return false;
    }
    return true;
}

// Makes the same decision as callFunction() for special and table functions, but emits nothing and
// reports no reason. Special signatures come first, so a table entry of the same name is not
// consulted.
bool CodeGenerator::checkCallSignature(const std::string &name, const std::vector<uint32_t> &kinds) const
{
    if (const std::vector<Signature> *signatures = specialRecord(name)) {
        std::string ignored;
        for (const Signature &signature : *signatures) {
            if (matchSignature(signature, kinds, ignored))
                return true;
        }
        return false;
    }
    auto it = m_functionTable.find(name);
    if (it == m_functionTable.end())
        return false;
    return checkArguments(name, it->second.kinds, kinds, nullptr);
}

} // namespace zorv
