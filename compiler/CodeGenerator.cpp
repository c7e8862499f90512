// Generator state: construction, macro table, board support package, symbol
// tables, scopes, the scratch-register allocator and debug-location records.
#include "CodeGenerator.h"

#include "InstructionSet.h"
#include "ZorvDiagnostics.h"
#include "ZorvMacroTable.h"
#include "ZorvNode.h"

#include <boost/filesystem.hpp>

#include <iostream>

namespace zorv {

namespace {

// Several rows under one name are its accepted argument shapes: memcmp takes either side as an
// immediate or a literal, which makes four rows. The number in a row must match the length of its
// kind list. The table is built on first use and lives until the program ends, so pointers into it
// can be handed out.
const std::unordered_map<std::string, std::vector<Signature>> &builtinTable()
{
    using namespace zorv::isa;
    static const std::unordered_map<std::string, std::vector<Signature>> table = {
        {"memcpy", {{MCP, 3, {KindImmediate, KindImmediate, KindImmediate}},
                    {MCP, 3, {KindImmediate, KindLiteral, KindImmediate}}}},
        {"memcmp", {{MCM, 3, {KindImmediate, KindImmediate, KindImmediate}},
                    {MCM, 3, {KindImmediate, KindLiteral, KindImmediate}},
                    {MCM, 3, {KindLiteral, KindImmediate, KindImmediate}},
                    {MCM, 3, {KindLiteral, KindLiteral, KindImmediate}}}},
        {"memset", {{MES, 3, {KindImmediate, KindImmediate, KindImmediate}}}},
        {"stoi", {{SCF, 2, {KindImmediate, KindImmediate}}}},
        {"sprintf", {{SPF, 2, {KindImmediate, KindLiteral}}}},
        {"contains", {{MIN, 3, {KindStaticArray, KindImmediate, KindImmediate}},
                      {MIN, 3, {KindStaticArray, KindLiteral, KindImmediate}},
                      {VIN, 2, {KindStaticArray, KindImmediate}}}},
        {"delay", {{DLY, 1, {KindImmediate}}}},
        {"sleep", {{SLP, 1, {KindImmediate}}}},
        {"timer", {{TIM, 2, {KindImmediate, KindIdentifier}}}},
        {"tstop", {{TIS, 1, {KindIdentifier}}}},
        {"resume", {{WAK, 0, {}}}},
        {"halt", {{HALT, 0, {}}}},
        {"nop", {{NOP, 0, {}}}},
        {"__disable_irq", {{IRQD, 0, {}}, {IRQD, 0, {}}}},
        {"__enable_irq", {{IRQE, 0, {}}, {IRQE, 0, {}}}},
    };
    return table;
}

// Functions with a fixed parameter list that are entered through a vector word. The opcode field
// is 0 in each row. The names must stay in step with vectorIndex(): one listed only here would be
// recognised as special but never get its vector filled.
const std::unordered_map<std::string, std::vector<Signature>> &specialTable()
{
    static const std::unordered_map<std::string, std::vector<Signature>> table = {
        {"_ack", {{0, 1, {KindImmediate}}}},
        {"_exti", {{0, 2, {KindImmediate, KindImmediate}}}},
        {"_segv", {{0, 3, {KindImmediate, KindImmediate, KindImmediate}}}},
        {"_msg", {{0, 0, {}}}},
        {"main", {{0, 0, {}}}},
    };
    return table;
}

// Vector word of each special function.
int vectorIndex(const std::string &name)
{
    // The result indexes m_vectors, where beginFunction() stores the start address. Ordinary
    // functions give -1 and leave the vectors alone.
    if (name == "main") return 0;
    if (name == "_exti") return 1;
    if (name == "_msg") return 2;
    if (name == "_ack") return 3;
    if (name == "_segv") return 4;
    return -1;
}

} // namespace

CodeGenerator::CodeGenerator()
{
    enterPredefinedMacros();
}

CodeGenerator::~CodeGenerator() = default;

void CodeGenerator::enterPredefinedMacros()
{
    addPredefinedMacros(m_macros, std::cerr);
}

bool CodeGenerator::addDefine(const std::string &name, const std::string &value, std::string *message)
{
    return addMacro(m_macros, name, value, message);
}

// Only the pointer is kept, so the package must outlive its use by this generator. Passing null
// detaches it, but macros exported from an earlier package remain in the table.
void CodeGenerator::attachBsp(const Bsp *bsp)
{
    m_attachedBsp = bsp;
    if (bsp) {
        bsp->exportDefines(this);
        addDefine("__ABI__", std::to_string(bsp->abiWordSize()), nullptr);
    }
}

// Macros are entered only after a complete load, so a failed package adds no defines to the table.
bool CodeGenerator::loadBsp(const std::string &path, std::string *error)
{
    if (!m_defaultBsp.load(path.c_str(), error))
        return false;
    m_defaultBsp.exportDefines(this);
    addDefine("__ABI__", std::to_string(m_defaultBsp.abiWordSize()), nullptr);
    return true;
}

void CodeGenerator::dumpBsp(std::ostream &out) const
{
    bsp().dump(out);
}

// Relative paths are joined to the working directory as plain text, without normalising: "a.c" and
// "./a.c" give different entries. If the working directory cannot be read, "a.c" is recorded as
// "/a.c".
void CodeGenerator::addSourceFile(const std::string &path)
{
    if (!path.empty() && path.front() == '/') {
        m_sourceFiles.insert(path);
        return;
    }
    boost::system::error_code ec;
    const boost::filesystem::path cwd = boost::filesystem::current_path(ec);
    m_sourceFiles.insert((ec ? std::string() : cwd.generic_string()) + "/" + path);
}

bool CodeGenerator::isReservedWord(const std::string &name)
{
    static const std::unordered_set<std::string> words = {
        "continue", "break", "while", "for", "do", "return", "goto", "in"};
    return words.count(name) != 0;
}

bool CodeGenerator::isBuiltinFunction(const std::string &name)
{
    return builtinTable().count(name) != 0;
}

bool CodeGenerator::isSpecialFunction(const std::string &name)
{
    return specialTable().count(name) != 0;
}

// Returns null for a name that is not a builtin. Otherwise the pointer leads into the static table
// and stays valid.
const std::vector<Signature> *CodeGenerator::builtinRecord(const std::string &name)
{
    auto it = builtinTable().find(name);
    return it != builtinTable().end() ? &it->second : nullptr;
}

const std::vector<Signature> *CodeGenerator::specialRecord(const std::string &name)
{
    auto it = specialTable().find(name);
    return it != specialTable().end() ? &it->second : nullptr;
}

// Covers globals, arrays and the open function's locals; functions and labels have their own
// queries.
bool CodeGenerator::isDeclared(const std::string &name) const
{
    return m_globals.count(name) || m_arrays.count(name) || isLocal(name);
}

bool CodeGenerator::isLocal(const std::string &name) const
{
    const FunctionContext *ctx = context();
    return ctx && ctx->locals.count(name);
}

bool CodeGenerator::isFunction(const std::string &name) const
{
    return m_functionTable.count(name) != 0;
}

// beginFunction() marks a prototype with the Undefined address and replaces it with the real start
// once the body is opened.
bool CodeGenerator::isPrototypeOnly(const std::string &name) const
{
    auto it = m_functionTable.find(name);
    return it != m_functionTable.end() && it->second.address == Undefined;
}

bool CodeGenerator::isLabel(const std::string &name) const
{
    const FunctionContext *ctx = context();
    return ctx && ctx->labels.count(name);
}

std::string CodeGenerator::currentFunction() const
{
    const FunctionContext *ctx = context();
    return ctx ? ctx->name : std::string();
}

// Undefined stands both for an unknown name and for a function with only a prototype; isFunction()
// tells them apart.
uint32_t CodeGenerator::functionAddress(const std::string &name) const
{
    auto it = m_functionTable.find(name);
    return it != m_functionTable.end() ? it->second.address : Undefined;
}

// An unknown name gives 0. Use globalVariableAddress() where a missing global has to be noticed.
uint32_t CodeGenerator::globalAddress(const std::string &name) const
{
    auto it = m_globals.find(name);
    return it != m_globals.end() ? it->second : 0;
}

int CodeGenerator::localSlot(const std::string &name) const
{
    const FunctionContext *ctx = context();
    if (!ctx)
        return -1;
    auto it = ctx->locals.find(name);
    return it != ctx->locals.end() ? it->second : -1;
}

uint8_t CodeGenerator::frameDepth() const
{
    const FunctionContext *ctx = context();
    return ctx ? ctx->depth : 0;
}

bool CodeGenerator::beginFunction(const std::string &name, const std::vector<std::string> &parameters,
                                  const std::vector<uint32_t> &kinds, bool prototypeOnly, std::ostream &out,
                                  std::string &error)
{
    if (context()) {
        error = "a function cannot be declared here";
        return false;
    }
    if (prototypeOnly) {
        m_functionTable[name] = {Undefined, kinds};
        return true;
    }
    // Every function but main keeps its two lowest slots free, so its parameters start at slot 2.
    const size_t reserved = name == "main" ? 0 : 2;
    if (reserved + parameters.size() > MaxFrameSlots) {
        error = "too many parameters in function " + name;
        return false;
    }
    const uint32_t start = position(out);
    // Entered before the body is compiled, so a call to itself inside the body already finds the
    // address.
    m_functionTable[name] = {start, kinds};

    FunctionContext ctx;
    ctx.name = name;
    const size_t n = parameters.size();
    // The last parameter gets the lowest slot. For f(a, b), b is slot 2, a is slot 3, and the
    // depth starts at 4; in main the same list would give 0, 1 and 2.
    for (size_t i = 0; i < n; ++i)
        ctx.locals[parameters[i]] = uint8_t(reserved + (n - 1 - i));
    ctx.depth = uint8_t(reserved + n);
    m_functions.push_back(std::move(ctx));

    const int vector = vectorIndex(name);
    if (vector >= 0)
        m_vectors[vector] = start;
    return true;
}

// Outside a function this creates a global at a fixed RAM address, inside one a stack slot. It
// returns false when RAM or the frame is full, and then nothing has been emitted or recorded.
bool CodeGenerator::declareVariable(const std::string &name, uint32_t initialValue, std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx) {
        const Bsp &target = bsp();
        // Each global takes one target word, so its address follows from how many exist: with
        // three present, a word size of 4 and RAM at 0x20000000, the next is at 0x2000000C. The
        // product is 64 bits wide so that it cannot wrap before the comparison.
        const uint64_t used = uint64_t(m_globals.size()) * target.abiWordSize();
        if (used >= target.ramSize())
            return false;
        const uint32_t address = target.ramAddress() + uint32_t(used);
        m_globals[name] = address;
        // The initialising code for globals is collected in m_globalInit, not in the current
        // output stream, since no function is open to hold it.
        emitSto(isa::EAX, initialValue, m_globalInit);
        emitRwup(isa::EAX, address, m_globalInit);
        return true;
    }
    // Slots are one-byte operands.
    if (ctx->depth >= MaxFrameSlots)
        return false;
    // Each step of the depth goes with one emitted push below. Slot numbers stay right only while
    // the two move together.
    const uint8_t slot = ctx->depth++;
    ctx->locals[name] = slot;
    // The innermost scope remembers the name so that endScope() can remove it.
    if (!ctx->scopes.empty())
        ctx->scopes.back().names.insert(name);
    emitSpvi(initialValue, out);
    return true;
}

bool CodeGenerator::beginScope()
{
    FunctionContext *ctx = context();
    if (!ctx)
        return false;
    Scope scope;
    scope.savedDepth = ctx->depth;
    ctx->scopes.push_back(std::move(scope));
    return true;
}

bool CodeGenerator::endScope(std::ostream &out)
{
    FunctionContext *ctx = context();
    if (!ctx || ctx->scopes.empty())
        return false;
    Scope &scope = ctx->scopes.back();
    // Spilled registers are loaded back while their slots still exist, so this must come before
    // the stack is shrunk. They are then marked as in use again, as their values are live once
    // more.
    for (const auto &spill : scope.spilled) {
        emitStos(spill.first, spill.second, out);
        m_registersInUse.insert(spill.first);
    }
    // The scope's locals and spilled registers are popped in `main` as well:
    // later slots are numbered from the restored depth, so the words must be
    // gone from the stack.
    if (scope.savedDepth < ctx->depth)
        emitSrw(uint8_t(ctx->depth - scope.savedDepth), out);
    // `scope` refers to the last element of the vector, so its names and saved depth have to be
    // read before the pop_back below.
    for (const std::string &name : scope.names)
        ctx->locals.erase(name);
    ctx->depth = scope.savedDepth;
    ctx->scopes.pop_back();
    return true;
}

bool CodeGenerator::closeScope(std::ostream &out)
{
    if (!context())
        return false;
    // The result is ignored: inside a function with no open scope this still reports success, and
    // only a call outside a function returns false.
    endScope(out);
    return true;
}

bool CodeGenerator::acquireRegister(uint8_t &reg)
{
    // Takes the lowest free register from EBX to EDX. EAX is not handed out, as declareVariable()
    // uses it directly for global initialisers. When none is free, `reg` is left untouched.
    for (uint8_t r = isa::EBX; r <= isa::EDX; ++r) {
        if (!m_registersInUse.contains(r)) {
            m_registersInUse.insert(r);
            reg = r;
            return true;
        }
    }
    compiler_note("Cannot aquire a register - code too complex\n");
    return false;
}

void CodeGenerator::releaseRegister(uint8_t reg)
{
    m_registersInUse.erase(reg);
}

size_t CodeGenerator::RegisterSet::size() const
{
    size_t count = 0;
    for (uint64_t word : m_bits) {
        // word & (word - 1) clears the lowest set bit, so the loop runs once per member: 1100
        // becomes 1000, then 0, giving 2.
        for (; word; word &= word - 1)
            ++count;
    }
    return count;
}

// Remembers the stream position where the node's code starts. Each call needs a matching endNode()
// in reverse order, and debug mode must not change in between, or the stack no longer matches.
void CodeGenerator::beginNode(const ZorvNode *node, const SourceRange &where, std::ostream &out)
{
    if (!m_debug)
        return;
    m_nodeStack.push_back({node, where, position(out)});
}

void CodeGenerator::beginNode(const ZorvNode &node, std::ostream &out)
{
    SourceRange where;
    where.file = node.file;
    where.firstLine = uint32_t(node.bline);
    where.firstColumn = uint32_t(node.bcol);
    where.lastLine = uint32_t(node.eline);
    where.lastColumn = uint32_t(node.ecol);
    beginNode(&node, where, out);
}

// The address is included because two nodes can start at the same line and column.
std::string CodeGenerator::nodeIdentity(const OpenNode &entry) const
{
    std::ostringstream text;
    text << entry.where.file << ":" << entry.where.firstLine << ":" << entry.where.firstColumn << "@"
         << static_cast<const void *>(entry.node);
    return text.str();
}

// Closes the innermost open node and records the code range it produced. On a mismatch it fails
// and leaves the stack as it was.
bool CodeGenerator::endNode(const ZorvNode *node, std::ostream &out, std::string &error)
{
    if (!m_debug)
        return true;
    if (m_nodeStack.empty()) {
        error = "unexpected node end - context empty";
        return false;
    }
    const OpenNode &top = m_nodeStack.back();
    if (top.node != node) {
        std::ostringstream id;
        id << static_cast<const void *>(node);
        error = "unexpected end of node " + id.str() + " compilation - expected " + nodeIdentity(top);
        return false;
    }
    const uint32_t now = position(out);
    if (now < top.start) {
        error = "unexpected stream position " + std::to_string(now) + " at the end of node " + nodeIdentity(top)
              + " compilation. started at " + std::to_string(top.start);
        return false;
    }
    // A node that emitted nothing gets no record. Inner nodes close first, so their records
    // precede those of the nodes around them.
    if (now > top.start) {
        m_debugRecords.push_back({top.where.file, top.where.firstLine, top.where.firstColumn,
                                  top.where.lastLine, top.where.lastColumn, top.start, now});
    }
    m_nodeStack.pop_back();
    return true;
}

// Reports a missing global through the result and leaves `address` unchanged in that case.
bool CodeGenerator::globalVariableAddress(const std::string &name, uint32_t &address) const
{
    auto it = m_globals.find(name);
    if (it == m_globals.end())
        return false;
    address = it->second;
    return true;
}

} // namespace zorv
