/*
 * Implements the comparison node of the syntax tree: it prints itself, folds to a number when both
 * operands are constant, and otherwise generates code that leaves 0 or 1 in EAX. The macro pass,
 * preprocess(), may replace the operand nodes, so it has to run before the compile pass looks at
 * them. In doCompile() a constant result ends the work early, the membership operator is turned
 * into a function call, and the other operators go through emitComparison() with one operand in
 * EAX and the other in a borrowed register. The folding switch and the emitting switch mirror each
 * other, so a change to one operator belongs in both.
 */
#include "ZorvComparisonExpression.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"
#include "WordOperations.h"
#include "ZorvCompileSupport.h"
#include "ZorvFunctionCall.h"
#include "ZorvIdentifier.h"
#include "ZorvInteger.h"
#include "ZorvLiteral.h"

#include "ZorvNodeNames.h"
#include "ZorvTokens.h"

// The node takes over both operands, and the destructor releases them. A null operand is accepted
// here; doCompile() checks for it before it generates any operand code.
ZorvComparisonExpression::ZorvComparisonExpression(int op, ZorvNode *left, ZorvNode *right,
                                                   const zorv::location &loc)
    : ZorvExpression(loc), op(op), left(left), right(right)
{
}

ZorvComparisonExpression::~ZorvComparisonExpression()
{
    release(left);
    release(right);
}

std::string ZorvComparisonExpression::toString() const
{
    return "comparison(<" + textOf(left) + "> \"" + comparisonOperatorName(op) + "\" <" + textOf(right) + ">)";
}

void ZorvComparisonExpression::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("Comparison", indent, depth, out, [&] {
        dumpChild(left, indent, depth + 1, out);
        dumpOperator(op, comparisonOperatorName(op), indent, depth + 1, out);
        dumpChild(right, indent, depth + 1, out);
    });
}

bool ZorvComparisonExpression::isConstant(const zorv::SymbolQueries &symbols) const
{
    // Lex_CondIn falls to the default and is not constant, so membership is compiled as a call
    // even under optimisation. For the logical operators both sides must be foldable, although
    // constantValue() may then need just the left one.
    switch (op) {
    case ZorvToken::Lex_CondEq:
    case ZorvToken::Lex_CondNeq:
    case ZorvToken::Lex_CondLess:
    case ZorvToken::Lex_CondLessEq:
    case ZorvToken::Lex_CondGreat:
    case ZorvToken::Lex_CondGreatEq:
    case ZorvToken::Lex_CondOr:
    case ZorvToken::Lex_CondAnd:
        return isFoldable(left, symbols) && isFoldable(right, symbols);
    default:
        return false;
    }
}

uint32_t ZorvComparisonExpression::constantValue(const zorv::SymbolQueries &symbols) const
{
    namespace word = zorv::isa::word;
    const uint32_t a = foldedValue(left, symbols);
    // The logical operators look at the right operand only when it decides
    // (when it does not, 0 in its place gives the same result).
    const bool rightDecides = op == ZorvToken::Lex_CondOr ? a == 0 : op == ZorvToken::Lex_CondAnd ? a != 0 : true;
    const uint32_t b = rightDecides ? foldedValue(right, symbols) : 0;
    // The operations of the instructions emitComparison() picks, on the same operands.
    switch (op) {
    case ZorvToken::Lex_CondEq:
        return word::equal(a, b);
    case ZorvToken::Lex_CondNeq:
        return word::logicalNot(word::equal(a, b));
    case ZorvToken::Lex_CondLess:
        return word::less(a, b);
    case ZorvToken::Lex_CondLessEq:
        return word::lessOrEqual(a, b);
    case ZorvToken::Lex_CondGreat:
        // There is no separate "greater" operation, so the operands swap: 5 > 3 becomes less(3,
        // 5), which is 1. emitComparison() swaps the same way.
        return word::less(b, a);
    case ZorvToken::Lex_CondGreatEq:
        return word::lessOrEqual(b, a);
    case ZorvToken::Lex_CondOr:
        return word::logicalOr(a, b);
    case ZorvToken::Lex_CondAnd:
        return word::logicalAnd(a, b);
    default:
        // Reached only for an operator that isConstant() refuses, so ask isConstant() before
        // trusting a 0 from here.
        return 0;
    }
}

namespace {

bool knownComparison(int op)
{
    // A range test that relies on the token codes between these two being contiguous. A new
    // comparison token inside the range would pass here and then emit nothing in emitComparison()
    // until it gets a case there.
    return op >= ZorvToken::Lex_CondEq && op <= ZorvToken::Lex_CondAnd;
}

// The comparison of a and b into EAX.
void emitComparison(int op, uint8_t a, uint8_t b, zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv::isa;
    // The instructions take their operands in order and the callers pass EAX as either a or b, so
    // the order matters for the less-than family. For a > b the pair is exchanged and LESS is
    // emitted on b, a.
    switch (op) {
    case ZorvToken::Lex_CondEq:
        generator.emitOpRegReg(CMP, a, b, out);
        break;
    case ZorvToken::Lex_CondNeq:
        generator.emitOpRegReg(CMP, a, b, out);
        // CMP leaves 1 in EAX for equal operands, so the result has to be inverted: 4 != 4 gives
        // 1, then 0.
        generator.emitOpReg(BNT, EAX, out);
        break;
    case ZorvToken::Lex_CondLess:
        generator.emitOpRegReg(LESS, a, b, out);
        break;
    case ZorvToken::Lex_CondLessEq:
        generator.emitOpRegReg(LEQ, a, b, out);
        break;
    case ZorvToken::Lex_CondGreat:
        generator.emitOpRegReg(LESS, b, a, out);
        break;
    case ZorvToken::Lex_CondGreatEq:
        generator.emitOpRegReg(LEQ, b, a, out);
        break;
    case ZorvToken::Lex_CondOr:
        generator.emitOpRegReg(LOR, a, b, out);
        break;
    case ZorvToken::Lex_CondAnd:
        generator.emitOpRegReg(LAND, a, b, out);
        break;
    default:
        break;
    }
}

// An operand that loads as one constant: an integer, or anything constant
// under optimisation.
bool immediateOperand(const ZorvNode *node, zorv::CodeGenerator &generator, uint32_t &value)
{
    // A valid integer counts as immediate at every optimisation level. An invalid one returns
    // false at once, which sends the caller to the node's own compile() instead of loading its
    // value.
    if (const auto *integer = nodeCast<const ZorvInteger>(node)) {
        if (integer->valid) {
            value = integer->value;
            return true;
        }
        return false;
    }
    if (generator.optimizationLevel() != 0 && node->isConstant(generator)) {
        value = node->constantValue(generator);
        return true;
    }
    return false;
}

} // namespace

bool ZorvComparisonExpression::preprocess(zorv::CodeGenerator &generator,
                                          const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    // Each child runs its own pass before substitute() looks at it, because the choice of a
    // replacement depends on the class the identifier has by then. The node's own lines are mapped
    // last and once, as a second mapping would treat source lines as preprocessed ones.
    if (!preprocessChild(left, generator, lineMap))
        return false;
    substitute(left);
    if (!preprocessChild(right, generator, lineMap))
        return false;
    substitute(right);
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvComparisonExpression::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    if (pass::constantShortcut(*this, generator, out))
        return true;
    if (!left || !right) {
        printError("%s: comparison operator expects two expressions\n", locationString().c_str());
        return false;
    }
    // Handled before the operands are compiled, since the right side is the name of an array and
    // not a value to load.
    if (op == ZorvToken::Lex_CondIn) {
        // value in ARRAY is contains(ARRAY, value[, length of a literal]).
        const auto *array = dynamic_cast<const ZorvIdentifier *>(right);
        if (!array || array->type() != ZorvNodeKind::Identifier) {
            printError("%s: \"in\" comparison expects static array as a right-hand expression\n",
                       locationString().c_str());
            return false;
        }
        if (!generator.isStaticArray(array->name)) {
            printError("%s: static array %s undeclared\n", locationString().c_str(), array->name.c_str());
            return false;
        }
        const auto *literal = dynamic_cast<const ZorvLiteral *>(left);
        if (literal && generator.isNumberArray(array->name)) {
            printError("%s: an array of string literals is expected here\n", locationString().c_str());
            return false;
        }
        if (dynamic_cast<const ZorvIdentifier *>(left) && !generator.isNumberArray(array->name)) {
            printError("%s: an array of integers is expected here\n", locationString().c_str());
            return false;
        }
        // The array goes first and the value second, the reverse of how they stand in the source.
        auto *arguments = new ZorvExpressionList{right, left};
        if (literal) {
            // The stored text is two characters longer than the length passed on: a value of size
            // 5 gives 3. The size test keeps the unsigned subtraction from wrapping for anything
            // shorter than 2.
            const size_t length = literal->value.size() >= 2 ? literal->value.size() - 2 : 0;
            arguments->push_back(new ZorvInteger(uint32_t(length)));
        }
        // The call owns the argument list, the callee and the added length, and drops them when it
        // goes out of scope. The two operands are borrowed, so they must be taken out of the list
        // before then or they would be released twice.
        ZorvFunctionCall call(new ZorvIdentifier("contains"), arguments);
        pass::copyLocation(call, *this);
        pass::copyLocation(*call.callee, *this);
        const bool compiled = call.compile(generator, out);
        // The operands stay with this node.
        (*arguments)[0] = nullptr;
        (*arguments)[1] = nullptr;
        return compiled;
    }
    if (!knownComparison(op)) {
        printError("%s: invalid comparison operator (code %d)\n", locationString().c_str(), op);
        return false;
    }
    uint8_t reg = 0;
    uint32_t value = 0;
    // One operand has to survive while the other is worked out in EAX. A constant left side goes
    // straight into its own register, which saves the copy out of EAX. Both sides are evaluated in
    // each path, also for the logical operators, so the right side runs even when the left one
    // decides.
    if (immediateOperand(left, generator, value)) {
        if (!generator.acquireRegister(reg)) {
            printError("%s: too complex code - machine registers pool exhausted\n", locationString().c_str());
            return false;
        }
        generator.emitSto(reg, value, out);
        uint32_t rightValue = 0;
        if (immediateOperand(right, generator, rightValue))
            generator.emitSto(isa::EAX, rightValue, out);
        else if (!right->compile(generator, out))
            return pass::whileCompiling(*this);
        emitComparison(op, reg, isa::EAX, generator, out);
    } else {
        if (!left->compile(generator, out))
            return pass::whileCompiling(*this);
        if (immediateOperand(right, generator, value)) {
            if (!generator.acquireRegister(reg)) {
                printError("%s: too complex code - machine registers pool exhausted\n", locationString().c_str());
                return false;
            }
            // The left value is already in EAX and loading a constant into another register leaves
            // it there, so no copy is needed and EAX becomes the first operand.
            generator.emitSto(reg, value, out);
            emitComparison(op, isa::EAX, reg, generator, out);
        } else {
            // Compiling the right side overwrites EAX, so the left value moves away first. The
            // register stays taken meanwhile: in a < (b < (c < d)) with four variables, three
            // registers are held when d is loaded.
            if (!generator.copyToNewRegister(reg, isa::EAX, out)) {
                printError("%s: too complex code - machine registers pool exhausted\n", locationString().c_str());
                return false;
            }
            if (!right->compile(generator, out))
                return pass::whileCompiling(*this);
            emitComparison(op, reg, isa::EAX, generator, out);
        }
    }
    // Given back only after the comparison has been emitted, because that instruction still reads
    // it.
    generator.releaseRegister(reg);
    return true;
}
