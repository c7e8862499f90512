#pragma once

#include "ZorvLineMap.h"

#include <cstdint>
#include <ostream>
#include <string>

class ZorvNode;
class ZorvArrayElement;
class ZorvIdentifier;

namespace zorv {

class CodeGenerator;

// Steps shared by the macro and include pass and the compile pass of the
// syntax tree nodes: diagnostics, child substitution, location remapping and
// the expression steps that several node classes use.
namespace pass {

// Compiler diagnostics (tool "zcc") through the one printer. The format
// supplies the location and the line end.
void error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Gives a node made by the compiler the source range of the node it stands for.
void copyLocation(ZorvNode &to, const ZorvNode &from);

// "<location>: while compiling <text>"; always false, for `return`.
bool whileCompiling(const ZorvNode &node);

// ---- Macro and include pass ----

// Maps the node's lines from preprocessed text back to source lines.
void remapLocation(ZorvNode &node, const LineMap &lineMap);
// Runs the pass over a child; an absent child passes.
bool preprocessChild(ZorvNode *child, CodeGenerator &generator, const LineMap &lineMap);
// Replaces a child identifier that a macro turned into an integer, literal or
// peripheral register by a node of that kind.
void substitute(ZorvNode *&child);
// A child that must be a plain name: an identifier of another class fails
// with a message at `owner`; other nodes pass.
bool requirePlainName(const ZorvNode &owner, const ZorvNode *child);

// ---- Compile pass ----

// Under optimisation a constant expression is one `sto EAX, value`. True when
// the node was compiled that way.
bool constantShortcut(const ZorvNode &node, CodeGenerator &generator, std::ostream &out);
// An identifier's class as a kind of name: plain or array.
bool isNameClass(const ZorvIdentifier &identifier);

// Array element in load mode (value into EAX) or address mode (its address).
bool compileArrayElement(ZorvArrayElement &element, bool addressMode, CodeGenerator &generator, std::ostream &out);
// Address of an array element, the operand of unary `&` (index scaled by the
// word for variables too).
bool compileArrayElementAddress(ZorvArrayElement &element, CodeGenerator &generator, std::ostream &out);
// Address of an identifier, the operand of unary `&`.
bool compileIdentifierAddress(ZorvIdentifier &identifier, CodeGenerator &generator, std::ostream &out);
// Value at the address an identifier holds, the operand of unary `*`.
bool compileIdentifierDereference(ZorvIdentifier &identifier, CodeGenerator &generator, std::ostream &out);

} // namespace pass
} // namespace zorv
