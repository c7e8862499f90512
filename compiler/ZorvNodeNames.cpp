/*
 * Turns the numeric codes kept in syntax nodes into the words people read. Each table is a switch
 * from a code to a fixed string, with a fallback word for codes it does not list, so an unknown
 * code yields text and not an error. The overloads that take a node pass its stored code to the
 * matching table, so both forms give the same word. The functions keep no state and can be called
 * in any order.
 */
#include "ZorvNodeNames.h"

#include "ZorvAssignmentExpression.h"
#include "ZorvBinaryOp.h"
#include "ZorvComparisonExpression.h"
#include "ZorvIdentifier.h"
#include "ZorvJumpStatement.h"
#include "ZorvPostfixOp.h"
#include "ZorvTokens.h"
#include "ZorvUnaryOp.h"

// The labels are the plain numbers of ZorvNodeKind, and since id is a bare unsigned the compiler
// does not tie the two together: a kind added there needs its word added here by hand. Kinds with
// no case here, such as PeriphRegister (14), give "unknown_type".
std::string nodeTypeName(unsigned id)
{
    switch (id) {
    case 0: return "ternary_op";
    case 1: return "comparison";
    case 2: return "binary_op";
    case 3: return "unary_op";
    case 4: return "postfix";
    case 5: return "sizeof";
    case 6: return "ABI";
    case 7: return "constant_expr";
    case 8: return "compound_expr";
    case 9: return "expression_stmt";
    case 10: return "jump_stmt";
    case 11: return "immediate value";
    case 12: return "identifier";
    case 15: return "label";
    case 17: return "string literal";
    case 18: return "function call";
    case 19: return "array element";
    case 20: return "variable_assignement";
    case 21: return "assignment_expr";
    case 22: return "array_assignment";
    case 23: return "block_stmt";
    case 24: return "compound_block";
    case 25: return "variable_decl";
    case 26: return "static_array";
    case 27: return "function_decl";
    case 28: return "while-loop";
    case 29: return "do-while-loop";
    case 31: return "conditional_expr";
    case 32: return "switch_stmt";
    case 33: return "switch_branch";
    case 34: return "for-loop";
    case 38: return "user_type";
    default: return "unknown_type";
    }
}

// The logical || and && and the "in" test are named here too, beside the six relational operators.
std::string comparisonOperatorName(int code)
{
    using namespace ZorvToken;
    switch (code) {
    case Lex_CondEq: return "==";
    case Lex_CondNeq: return "!=";
    case Lex_CondLess: return "<";
    case Lex_CondLessEq: return "<=";
    case Lex_CondGreat: return ">";
    case Lex_CondGreatEq: return ">=";
    case Lex_CondOr: return "||";
    case Lex_CondAnd: return "&&";
    case Lex_CondIn: return "in";
    default: return "inv";
    }
}

// A token alone does not tell the operator's role: Lex_MathAnd, Lex_MathMinus, Lex_MathPlus and
// Lex_MathMult also appear in the unary table, so a caller has to pick the table by the kind of
// node.
std::string binaryOperatorName(int code)
{
    using namespace ZorvToken;
    switch (code) {
    case Lex_MathShl: return "<<";
    case Lex_MathShr: return ">>";
    case Lex_MathAnd: return "&";
    case Lex_MathMinus: return "-";
    case Lex_MathPlus: return "+";
    case Lex_MathDiv: return "/";
    case Lex_MathMult: return "*";
    case Lex_MathMod: return "%";
    case Lex_MathOr: return "|";
    case Lex_MathXor: return "^";
    default: return "inv";
    }
}

// The ++ and -- codes are the same ones the postfix table uses, so the word does not show on which
// side of the operand the operator stood.
std::string unaryOperatorName(int code)
{
    using namespace ZorvToken;
    switch (code) {
    case Lex_MathUnoAdd: return "++";
    case Lex_MathUnoSub: return "--";
    case Lex_MathAnd: return "&";
    case Lex_BoolNot: return "!";
    case Lex_MathMinus: return "-";
    case Lex_MathPlus: return "+";
    case Lex_MathMult: return "*";
    case Lex_MathNot: return "~";
    default: return "inv";
    }
}

std::string postfixOperatorName(int code)
{
    using namespace ZorvToken;
    switch (code) {
    case Lex_MathUnoAdd: return "++";
    case Lex_MathUnoSub: return "--";
    default: return "inv";
    }
}

std::string jumpStatementName(int code)
{
    using namespace ZorvToken;
    switch (code) {
    case Lex_goto: return "goto";
    case Lex_continue: return "continue";
    case Lex_break: return "break";
    case Lex_return: return "return";
    default: return "inv";
    }
}

// Plain assignment, Lex_Equals, sits in the same table as the compound forms, so callers need no
// separate case for it.
std::string assignmentOperatorName(int code)
{
    using namespace ZorvToken;
    switch (code) {
    case Lex_AssMult: return "*=";
    case Lex_AssDiv: return "/=";
    case Lex_AssMod: return "%=";
    case Lex_AssAdd: return "+=";
    case Lex_AssSub: return "-=";
    case Lex_AssShl: return "<<=";
    case Lex_AssShr: return ">>=";
    case Lex_AssAnd: return "&=";
    case Lex_AssOr: return "|=";
    case Lex_AssXor: return "^=";
    case Lex_Equals: return "=";
    default: return "inv";
    }
}

// The argument is one of ZorvIdentifier's class values, not a token or a ZorvNodeKind number,
// though the word "identifier" occurs in both tables.
std::string identifierClassName(unsigned identifierClass)
{
    switch (identifierClass) {
    case ZorvIdentifier::ClassIdentifier: return "identifier";
    case ZorvIdentifier::ClassArray: return "array";
    case ZorvIdentifier::ClassInteger: return "integer";
    case ZorvIdentifier::ClassLiteral: return "literal";
    case ZorvIdentifier::ClassPeriphery: return "periphery";
    default: return "invalid";
    }
}

std::string comparisonOperatorName(const ZorvComparisonExpression &node)
{
    return comparisonOperatorName(node.op);
}

std::string binaryOperatorName(const ZorvBinaryOp &node)
{
    return binaryOperatorName(node.op);
}

std::string unaryOperatorName(const ZorvUnaryOp &node)
{
    return unaryOperatorName(node.op);
}

std::string postfixOperatorName(const ZorvPostfixOp &node)
{
    return postfixOperatorName(node.op);
}

std::string jumpStatementName(const ZorvJumpStatement &node)
{
    return jumpStatementName(node.code);
}

std::string assignmentOperatorName(const ZorvAssignmentExpression &node)
{
    return assignmentOperatorName(node.op);
}

std::string identifierClassName(const ZorvIdentifier &node)
{
    return identifierClassName(node.identifierClass);
}
