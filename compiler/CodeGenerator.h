#pragma once

#include "Bsp.h"
#include "ZorvFileName.h"
#include "ZorvImageBuffer.h"
#include "ZorvMacroTable.h"
#include "ZorvSymbolQueries.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ZorvNode;

namespace zorv {

// One operand of an emitted instruction.
struct InstructionOperand {
    enum Kind : int32_t { Raw = 0, Byte = 1, Half = 2, Word = 3 };

    int32_t kind = Byte;
    int32_t size = 1;
    uint32_t value = 0;
    const uint8_t *bytes = nullptr;   // Raw only

    static InstructionOperand byte(uint32_t v) { return {Byte, 1, v, nullptr}; }
    static InstructionOperand half(uint32_t v) { return {Half, 2, v, nullptr}; }
    static InstructionOperand word(uint32_t v) { return {Word, 4, v, nullptr}; }
    static InstructionOperand raw(const uint8_t *data, int32_t count) { return {Raw, count, 0, data}; }
};

// The operands of one instruction, kept in place: an instruction has at most
// a few, and the emitter builds a set for every instruction it writes.
class InstructionOperands
{
public:
    static constexpr size_t Capacity = 4;

    InstructionOperands() = default;
    InstructionOperands(std::initializer_list<InstructionOperand> operands)
    {
        for (const InstructionOperand &operand : operands)
            push_back(operand);
    }

    void push_back(const InstructionOperand &operand)
    {
        if (m_size == Capacity)
            throw std::length_error("an instruction takes at most four operands");
        m_items[m_size++] = operand;
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    InstructionOperand &operator[](size_t index) { return m_items[index]; }
    const InstructionOperand &operator[](size_t index) const { return m_items[index]; }
    const InstructionOperand *begin() const { return m_items; }
    const InstructionOperand *end() const { return m_items + m_size; }

private:
    InstructionOperand m_items[Capacity];
    size_t m_size = 0;
};

// A call signature: opcode (built-ins only), argument count, argument kinds.
struct Signature {
    uint8_t opcode;
    uint8_t count;
    std::vector<uint32_t> kinds;
};

// Where a syntax node came from, as the debug-location table records it.
struct SourceRange {
    ZorvFileName file;
    uint32_t firstLine = 0;
    uint32_t firstColumn = 0;
    uint32_t lastLine = 0;
    uint32_t lastColumn = 0;
};

// Argument and parameter kinds (node kind ids of the syntax tree).
enum ArgumentKind : uint32_t {
    KindImmediate = 11,
    KindIdentifier = 12,
    KindLiteral = 17,
    KindStaticArray = 26,
};

// The state of one compilation: macro table, board support package, symbol
// tables, the open function with its scopes and control-flow records, the
// scratch-register allocator, fixups, data pool, debug records and the
// emitter. Code goes to a seekable output stream whose put position is the
// code address of the next instruction; the image header takes 36 bytes.
class CodeGenerator : public SymbolQueries
{
public:
    using Operands = InstructionOperands;

    static constexpr uint32_t Undefined = 0xFFFFFFFF;
    static constexpr uint32_t CodeStart = 36;

    struct LiteralEntry { uint32_t offset; uint32_t length; };
    struct ArrayEntry { uint32_t offset; uint8_t count; uint8_t numbers; };
    struct FunctionRecord { uint32_t address; std::vector<uint32_t> kinds; };
    struct CallFixup { uint32_t position; uint8_t words; };
    struct AddressFixup { uint32_t position; uint8_t opcode; };
    struct DebugRecord {
        ZorvFileName file;
        uint32_t firstLine, firstColumn, lastLine, lastColumn;
        uint32_t start, end;
    };

    CodeGenerator();
    ~CodeGenerator() override;
    CodeGenerator(const CodeGenerator &) = delete;
    CodeGenerator &operator=(const CodeGenerator &) = delete;

    // ---- Macro table and board support package ----
    bool addDefine(const std::string &name, const std::string &value, std::string *message);
    MacroTable &defines() { return m_macros; }
    const MacroTable &defines() const { return m_macros; }
    void attachBsp(const Bsp *bsp);
    bool loadBsp(const std::string &path, std::string *error);
    const Bsp &bsp() const { return m_attachedBsp ? *m_attachedBsp : m_defaultBsp; }
    void dumpBsp(std::ostream &out) const;

    // ---- Generator state and symbol tables ----
    void addSourceFile(const std::string &path);
    const std::unordered_set<std::string> &sourceFiles() const { return m_sourceFiles; }
    int32_t optimizationLevel() const { return m_optimization; }
    void setOptimizationLevel(int32_t level) { m_optimization = level; }
    bool debugEnabled() const { return m_debug != 0; }

    static bool isReservedWord(const std::string &name);
    static bool isBuiltinFunction(const std::string &name);
    static bool isSpecialFunction(const std::string &name);
    static const std::vector<Signature> *builtinRecord(const std::string &name);
    static const std::vector<Signature> *specialRecord(const std::string &name);
    // What constant folding asks of the compilation (SymbolQueries).
    uint32_t wordSize() const override { return bsp().abiWordSize(); }
    bool isDeclared(const std::string &name) const override;
    bool isStaticArray(const std::string &name) const override { return m_arrays.count(name) != 0; }
    bool isNumberArray(const std::string &name) const override;
    uint8_t arraySize(const std::string &name) const override;
    bool numberArrayContains(const std::string &name, uint32_t value) const override;
    bool stringArrayContains(const std::string &name, const std::string &literal) const override;
    bool globalVariableAddress(const std::string &name, uint32_t &address) const override;
    uint32_t peripheralRegisterAddress(const std::string &peripheral, const std::string &reg) const override;

    bool isFunction(const std::string &name) const;
    bool isPrototypeOnly(const std::string &name) const;
    bool isLabel(const std::string &name) const;
    bool isGlobal(const std::string &name) const { return m_globals.count(name) != 0; }
    bool isLocal(const std::string &name) const;
    bool inFunction() const { return !m_functions.empty(); }
    // Name of the open function, empty outside any function.
    std::string currentFunction() const;
    // Code address of a function, Undefined when only declared or unknown.
    uint32_t functionAddress(const std::string &name) const;
    uint32_t globalAddress(const std::string &name) const;
    // Frame slot of a visible local; -1 when there is none.
    int localSlot(const std::string &name) const;
    uint8_t frameDepth() const;
    uint32_t globalCount() const { return uint32_t(m_globals.size()); }

    bool beginFunction(const std::string &name, const std::vector<std::string> &parameters,
                       const std::vector<uint32_t> &kinds, bool prototypeOnly, std::ostream &out,
                       std::string &error);
    bool declareVariable(const std::string &name, uint32_t initialValue, std::ostream &out);
    bool beginScope();
    bool endScope(std::ostream &out);
    bool closeScope(std::ostream &out);

    bool acquireRegister(uint8_t &reg);
    void releaseRegister(uint8_t reg);
    bool isRegisterInUse(uint8_t reg) const { return m_registersInUse.contains(reg); }

    // Debug-location bracket around one node's code generation. The node is
    // only an identity; `where` is its source range at the time it compiles.
    void beginNode(const ZorvNode *node, const SourceRange &where, std::ostream &out);
    bool endNode(const ZorvNode *node, std::ostream &out, std::string &error);
    // The same for a syntax node, whose own location is recorded.
    void beginNode(const ZorvNode &node, std::ostream &out);
    bool endNode(const ZorvNode &node, std::ostream &out, std::string &error) { return endNode(&node, out, error); }
    const std::vector<DebugRecord> &debugRecords() const { return m_debugRecords; }

    // ---- Instruction emitter ----
    void emit(uint8_t opcode, const Operands &operands, std::ostream &out);
    void emitCpy(uint8_t a, uint8_t b, std::ostream &out);
    void emitSto(uint8_t a, uint32_t imm, std::ostream &out);
    void emitCall(uint32_t target, uint8_t n, std::ostream &out);
    void emitJmp(uint32_t ifTrue, uint32_t ifFalse, std::ostream &out);
    void emitSpvi(uint32_t imm, std::ostream &out);
    void emitSpvr(uint8_t b, std::ostream &out);
    void emitSrw(uint8_t n, std::ostream &out);
    void emitSsvi(uint8_t k, uint32_t imm, std::ostream &out);
    void emitSsvr(uint8_t k, uint8_t b, std::ostream &out);
    void emitStos(uint8_t a, uint8_t k, std::ostream &out);
    void emitRrui(uint8_t a, uint32_t imm, std::ostream &out);
    void emitRrur(uint8_t a, uint8_t b, std::ostream &out);
    void emitRwui(uint8_t a, uint32_t imm, std::ostream &out);
    void emitRwur(uint8_t a, uint8_t b, std::ostream &out);
    void emitRwup(uint8_t b, uint32_t imm, std::ostream &out);
    void emitOp(uint8_t opcode, std::ostream &out);
    void emitOpReg(uint8_t opcode, uint8_t b, std::ostream &out);
    void emitOpRegReg(uint8_t opcode, uint8_t a, uint8_t b, std::ostream &out);
    void emitOpRegImm(uint8_t opcode, uint8_t a, uint32_t imm, std::ostream &out);

    void jump(uint32_t target, std::ostream &out);
    void branchIfFalse(uint32_t target, std::ostream &out);
    void branchIfTrue(uint32_t target, std::ostream &out);
    bool pushImmediate(uint32_t imm, std::ostream &out);
    bool push(uint8_t reg, bool allowFold, std::ostream &out);
    bool copyToNewRegister(uint8_t &reg, uint8_t from, std::ostream &out);

    uint8_t lastOpcode() const { return m_lastOpcode; }
    const Operands &lastOperands() const { return m_lastOperands; }
    // Instructions emitted so far (a fold that replaces one counts it once).
    size_t emittedCount() const { return m_emitted; }

    // ---- Control flow ----
    bool beginIf(std::ostream &out);
    void beginElse(std::ostream &out);
    void endIf(std::ostream &out);
    bool beginLoop(std::ostream &out);
    void markLoopCondition() {}
    void loopExitIfFalse(std::ostream &out);
    // `continue`: a jump to the innermost loop's continue target (its start
    // unless deferContinue moved it).
    bool continueLoop(std::ostream &out, std::string &error);
    // The innermost loop's continue target lies ahead (a `do`-`while`
    // condition, a `for` step): `continue` jumps there once markContinueTarget
    // has placed it.
    void deferContinue();
    void markContinueTarget(std::ostream &out);
    // The jump back to the innermost loop's start.
    bool repeatLoop(std::ostream &out);
    bool breakStatement(std::ostream &out, std::string &error);
    bool endLoop(std::ostream &out);
    bool beginSwitch(std::ostream &out);
    bool addCase(uint32_t value, std::ostream &out);
    bool setSwitchDefault(std::ostream &out);
    bool endSwitchBody(std::ostream &out);
    bool switchBreak(std::ostream &out);
    bool emitSwitchCompareChain(std::ostream &out, std::string &error);
    bool emitSwitchTable(std::ostream &out, std::string &error);
    bool emitSwitchTableDispatch(uint32_t min, uint32_t max, std::ostream &out, std::string &error);
    // Picks the dispatch for the innermost switch: a jump table when the case
    // values are dense (neighbours at most 2 apart) and span at most 255
    // entries, the compare chain otherwise.
    bool emitSwitchDispatch(std::ostream &out, std::string &error);
    bool endSwitch(std::ostream &out);
    bool defineLabel(const std::string &name, std::ostream &out);
    bool gotoLabel(const std::string &name, std::ostream &out, std::string &error);
    bool returnStatement(std::ostream &out);
    bool endFunction(std::ostream &out, std::string &error);

    static constexpr uint32_t MaxTableEntries = 255;
    // Frame slots are one-byte operands.
    static constexpr size_t MaxFrameSlots = 255;
    // `call` counts the arguments and two frame words in one byte.
    static constexpr size_t MaxCallArguments = 253;

    // ---- Symbol access and calls ----
    bool loadVariable(const std::string &name, std::ostream &out, std::string &error);
    bool loadDereferenced(const std::string &name, std::ostream &out, std::string &error);
    bool storeVariable(const std::string &name, uint8_t reg, std::ostream &out);
    bool addressOf(const std::string &name, bool loadInstead, uint8_t target, std::ostream &out,
                   std::string &error);
    bool compoundAssignVariable(const std::string &name, uint8_t opcode, uint8_t value, std::ostream &out,
                                std::string &error);
    bool storeThroughPointer(uint8_t address, uint8_t value, uint8_t opcode, std::ostream &out,
                             std::string &error);

    // `literal` is the token text with its surrounding double quotes.
    uint32_t stringLiteralAddress(const std::string &literal);
    bool defineStringArray(const std::string &name, const std::vector<uint32_t> &addresses, std::string &error);
    bool defineNumberArray(const std::string &name, const std::vector<uint32_t> &numbers, std::string &error);
    uint32_t arrayElement(const std::string &name, uint32_t index) const;
    // Data address of a static array (ROM address + pool offset); 0 when unknown.
    uint32_t arrayAddress(const std::string &name) const;
    std::string readData(uint32_t address, uint32_t length) const;
    const std::string &dataPool() const { return m_pool; }

    uint32_t peripheralRegisterAccess(const std::string &peripheral, const std::string &reg) const;
    uint32_t peripheralAddress(const std::string &peripheral) const;

    bool prepareCall(const std::string &name, std::ostream &out, std::string &error);
    bool callFunction(const std::string &name, const std::vector<uint32_t> &kinds, std::ostream &out,
                      std::string &error);
    void emitFunctionCall(const std::string &name, uint8_t argumentCount, std::ostream &out);
    bool loadFunctionAddress(const std::string &name, std::ostream &out);
    bool checkArguments(const std::string &name, const std::vector<uint32_t> &expected,
                        const std::vector<uint32_t> &provided, std::string *error) const;
    bool matchSignature(const Signature &signature, const std::vector<uint32_t> &provided,
                        std::string &error) const;
    bool checkCallSignature(const std::string &name, const std::vector<uint32_t> &kinds) const;

    // ---- Image writer and linker ----
    // The buffer under the build's image stream, for the emitter's direct
    // calls; null (the default) when the image goes to any other stream.
    // The buffer must outlive its use here.
    void useImageBuffer(ImageBuffer *buffer) { m_image = buffer; }
    bool writeHeader(std::ostream &out, bool debug, bool flag);
    bool link(const std::string &mainFile, std::ostream &out, std::string &error);
    // What the last link wrote in a reduced form, one text each (a debug
    // table cut to the functions whose locations fit).
    const std::vector<std::string> &linkWarnings() const { return m_linkWarnings; }
    std::string sizeSummary(bool withHeader) const;
    uint32_t textSize() const { return m_textSize; }
    uint32_t dataSize() const { return m_dataSize; }
    uint32_t bssSize() const { return m_bssSize; }
    uint32_t vector(unsigned index) const { return index < 6 ? m_vectors[index] : 0; }

private:
    // The registers in use as a bit set, walked in ascending order (a tree
    // set would allocate a node for every register taken).
    class RegisterSet
    {
    public:
        bool contains(uint8_t reg) const { return (m_bits[reg / 64] >> (reg % 64)) & 1; }
        void insert(uint8_t reg) { m_bits[reg / 64] |= uint64_t(1) << (reg % 64); }
        void erase(uint8_t reg) { m_bits[reg / 64] &= ~(uint64_t(1) << (reg % 64)); }
        void clear() { m_bits[0] = m_bits[1] = m_bits[2] = m_bits[3] = 0; }
        size_t size() const;
        template <typename Visit> void forEach(Visit visit) const
        {
            for (unsigned word = 0; word < 4; ++word) {
                for (uint64_t bits = m_bits[word]; bits; bits &= bits - 1)
                    visit(uint8_t(word * 64 + unsigned(__builtin_ctzll(bits))));
            }
        }

    private:
        uint64_t m_bits[4] = {0, 0, 0, 0};
    };

    struct Scope {
        uint8_t savedDepth = 0;
        std::map<uint8_t, uint8_t> spilled;   // register -> slot
        std::set<std::string> names;
    };
    struct Label { uint32_t address; uint8_t depth; };
    struct PendingGoto { std::string label; uint32_t position; uint8_t depth; };
    struct Loop {
        uint32_t start = 0;
        uint8_t depth = 0;   // frame depth when the loop began
        uint32_t continueTarget = 0;
        bool continueDeferred = false;
        std::vector<uint32_t> continues;
        std::vector<uint32_t> breaks;
        std::vector<uint32_t> exits;
    };
    struct Switch {
        uint32_t jumpPosition = 0;
        uint32_t tableAddress = 0;
        uint32_t dispatchPosition = 0;
        std::unordered_map<uint32_t, uint32_t> cases;
        std::vector<uint32_t> breaks;
        uint32_t defaultAddress = 0;
        uint8_t depth = 0;   // frame depth when the switch began
    };
    struct Conditional { uint32_t branch; uint32_t elseJump; uint32_t elseStart; };
    // Which of the two kinds of construct a `break` belongs to.
    enum class Breakable { Loop, Switch };
    struct FunctionContext {
        std::string name;
        uint8_t depth = 0;
        std::unordered_map<std::string, uint8_t> locals;
        std::unordered_map<std::string, Label> labels;
        std::vector<PendingGoto> pendingGotos;
        std::vector<Loop> loops;
        std::vector<Switch> switches;
        std::vector<Breakable> breakables;   // open loops and switches, innermost last
        std::vector<Scope> scopes;
        std::vector<Conditional> conditionals;
        std::vector<uint32_t> returnJumps;
    };
    // The "DS" section as written: its files, relative to the main script,
    // and its records with their file's index.
    struct DebugTable {
        struct Entry { const DebugRecord *record; uint32_t file; };
        std::vector<std::string> files;
        std::vector<Entry> records;
        uint32_t size = 8; // body bytes
    };
    DebugTable debugTable(const std::string &mainFile, uint32_t codeEnd);

    struct OpenNode { const ZorvNode *node; SourceRange where; uint32_t start; };

    // The put position and its move, straight on the stream's buffer (the
    // emitter asks for them for every piece it writes): tellp and seekp
    // without their sentries, failing as they do. On the build's image
    // buffer they are calls without a virtual step.
    uint32_t position(std::ostream &out) const
    {
        if (out.fail())
            return uint32_t(-1);
        if (m_image && out.rdbuf() == m_image)
            return uint32_t(m_image->position());
        return uint32_t(std::streamoff(out.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::out)));
    }
    void seek(std::ostream &out, uint32_t to)
    {
        out.clear(out.rdstate() & ~std::ios::eofbit);
        if (out.fail())
            return;
        const bool moved = m_image && out.rdbuf() == m_image
                               ? m_image->seek(to)
                               : out.rdbuf()->pubseekpos(std::streamoff(to), std::ios::out) != std::streampos(-1);
        if (!moved)
            out.setstate(std::ios::failbit);
    }
    void countPushedWord();
    // A jump out of blocks takes their locals off the stack first.
    void popLocalsAbove(uint8_t depth, std::ostream &out);
    // The words a call or a built-in takes off the stack are gone.
    void dropPushedWords(size_t count);
    void writeBytes(std::ostream &out, const void *data, size_t size);
    void writeU16(std::ostream &out, uint16_t value);
    void writeU32(std::ostream &out, uint32_t value);
    // Re-emits a jump of the same form at `at` and returns to where we were.
    void patchJump(uint32_t at, uint32_t target, std::ostream &out);
    void patchBranchIfFalse(uint32_t at, uint32_t target, std::ostream &out);
    // True when the last instruction emitted physically ends at the put
    // position (and was not a patch further back).
    bool lastEmitEndsHere(std::ostream &out) const { return m_lastEnd == position(out); }
    FunctionContext *context() { return m_functions.empty() ? nullptr : &m_functions.back(); }
    const FunctionContext *context() const { return m_functions.empty() ? nullptr : &m_functions.back(); }
    Switch *innermostSwitch();
    std::string nodeIdentity(const OpenNode &entry) const;
    void enterPredefinedMacros();
    uint32_t appendArray(const std::string &name, const std::vector<uint32_t> &values, uint8_t numbers);

    // Literals, static arrays and the data pool.
    std::unordered_map<std::string, LiteralEntry> m_literals;
    std::unordered_map<std::string, ArrayEntry> m_arrays;
    std::string m_pool;
    RegisterSet m_registersInUse;
    uint8_t m_debug = 0;
    int32_t m_optimization = 0;
    Bsp m_defaultBsp;
    const Bsp *m_attachedBsp = nullptr;
    uint32_t m_vectors[6] = {0, 0, 0, 0, 0, 0};
    std::unordered_set<std::string> m_sourceFiles;
    MacroTable m_macros;
    std::unordered_map<std::string, FunctionRecord> m_functionTable;
    std::unordered_map<std::string, uint32_t> m_globals;
    std::ostringstream m_globalInit;
    std::unordered_map<std::string, std::vector<CallFixup>> m_callFixups;
    std::unordered_map<std::string, std::vector<AddressFixup>> m_addressFixups;
    std::set<std::string> m_calledFunctions;
    uint8_t m_lastOpcode = 0;
    Operands m_lastOperands;
    size_t m_emitted = 0;
    std::vector<FunctionContext> m_functions;
    std::deque<OpenNode> m_nodeStack;
    std::vector<DebugRecord> m_debugRecords;
    std::vector<std::string> m_linkWarnings;
    uint32_t m_textSize = 0;
    uint32_t m_dataSize = 0;
    uint32_t m_bssSize = 0;
    // Furthest put position the image stream has reached; the linker uses it
    // so that no stale byte outlives the code.
    uint32_t m_highWater = 0;
    // Code address just after the most recent instruction written to the
    // image stream; patches re-emit elsewhere, so the folds compare it with
    // the put position before they trust the last opcode.
    uint32_t m_lastEnd = 0;
    ImageBuffer *m_image = nullptr;
    // Addresses that patched forward jumps lead to: code that ends in a jump
    // there is still a place control arrives at. Sorted and without repeats;
    // they come almost always in ascending order, so nearly every one is
    // appended.
    std::vector<uint32_t> m_jumpTargets;
    void addJumpTarget(uint32_t address);
    bool isJumpTarget(uint32_t address) const;
};

} // namespace zorv
