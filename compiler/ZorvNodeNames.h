#pragma once

#include <string>

class ZorvComparisonExpression;
class ZorvBinaryOp;
class ZorvUnaryOp;
class ZorvPostfixOp;
class ZorvJumpStatement;
class ZorvAssignmentExpression;
class ZorvIdentifier;

// Words for the codes stored in the syntax tree, shared by the debug text,
// the XML dump and the compiler's messages. A code outside its table gives
// "inv" ("invalid" for identifier classes, "unknown_type" for node kinds).
std::string nodeTypeName(unsigned id);

std::string comparisonOperatorName(int code);
std::string binaryOperatorName(int code);
std::string unaryOperatorName(int code);
std::string postfixOperatorName(int code);
std::string jumpStatementName(int code);
std::string assignmentOperatorName(int code);
std::string identifierClassName(unsigned identifierClass);

std::string comparisonOperatorName(const ZorvComparisonExpression &node);
std::string binaryOperatorName(const ZorvBinaryOp &node);
std::string unaryOperatorName(const ZorvUnaryOp &node);
std::string postfixOperatorName(const ZorvPostfixOp &node);
std::string jumpStatementName(const ZorvJumpStatement &node);
std::string assignmentOperatorName(const ZorvAssignmentExpression &node);
std::string identifierClassName(const ZorvIdentifier &node);
