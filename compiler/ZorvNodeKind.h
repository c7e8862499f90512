#pragma once

// Node kind ids returned by ZorvNode::type(). They double as the argument
// kinds of call signatures (Immediate value, Identifier, StringLiteral,
// StaticArray), so the numbers are fixed.
namespace ZorvNodeKind {

enum Kind : unsigned {
    Ternary = 0,
    Comparison = 1,
    BinaryOp = 2,
    UnaryOp = 3,
    Postfix = 4,
    Sizeof = 5,
    StaticSizeof = 6,
    ConstantExpression = 7,
    CompoundExpression = 8,
    ExpressionStatement = 9,
    JumpStatement = 10,
    Integer = 11,      // "immediate value"
    Identifier = 12,
    PeriphRegister = 14,
    LabelIdentifier = 15,
    LabelStatement = 16,
    Literal = 17,      // "string literal"
    FunctionCall = 18,
    ArrayElement = 19,
    VariableAssignment = 20, // named only, no class
    AssignmentExpression = 21,
    ArrayAssignment = 22,    // named only, no class
    Block = 23,
    CompoundBlock = 24,
    VariableDeclaration = 25,
    StaticArray = 26,
    FunctionDeclaration = 27,
    WhileLoop = 28,
    DoWhileLoop = 29,
    ForLoopDeclarations = 30,
    Conditional = 31,
    SwitchBlock = 32,
    SwitchBranch = 33,
    ForLoop = 34,
    Include = 35,
    Define = 36,
    Undefine = 37,
    UserType = 38,           // named only, no class
};

} // namespace ZorvNodeKind
