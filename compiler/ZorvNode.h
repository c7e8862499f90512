#pragma once

#include "ZorvFileName.h"
#include "ZorvLocation.h"
#include "ZorvNodeKind.h"
#include "ZorvNodeList.h"
#include "ZorvNodePool.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace zorv {
class CodeGenerator;
class SymbolQueries;
struct LineMapEntry;
} // namespace zorv

// Root of the syntax tree. Every node carries the source range it was parsed
// from; a parent owns its children and deleting a node deletes its subtree.
class ZorvNode
{
public:
    explicit ZorvNode(const zorv::location &loc = noLocation());
    virtual ~ZorvNode();

    ZorvNode(const ZorvNode &) = delete;
    ZorvNode &operator=(const ZorvNode &) = delete;

    // Nodes live in the node pool (the virtual destructor hands the size of
    // the node's own class back).
    static void *operator new(std::size_t size) { return ZorvNodePool::allocate(size); }
    static void operator delete(void *node, std::size_t size) { ZorvNodePool::release(node, size); }

    // Kind id (ZorvNodeKind).
    virtual unsigned type() const = 0;
    // One-line debug text quoted by the compiler's messages.
    virtual std::string toString() const = 0;
    // Writes the node as indented XML: its own lines at depth, children below.
    virtual void dumpXml(int indent, int depth, std::ostream &out) const = 0;
    // Compile pass entry: wraps doCompile.
    virtual bool compile(zorv::CodeGenerator &generator, std::ostream &out);
    // Macro and include pass; the default remaps the location.
    virtual bool preprocess(zorv::CodeGenerator &generator,
                            const std::vector<zorv::LineMapEntry> &lineMap);
    // Constant folding in unsigned 32-bit arithmetic. constantValue is asked
    // only after isConstant returned true.
    virtual bool isConstant(const zorv::SymbolQueries &symbols) const;
    virtual uint32_t constantValue(const zorv::SymbolQueries &symbols) const;
    // The node's own code generation.
    virtual bool doCompile(zorv::CodeGenerator &generator, std::ostream &out) = 0;
    // The six common attributes: file, bline, bcol, eline, ecol, type.
    virtual void writeXmlAttributes(std::ostream &out) const;
    virtual void writeXmlOpenTag(const std::string &name, std::ostream &out, bool selfClosing) const;
    virtual void writeXmlCloseTag(const std::string &name, std::ostream &out) const;

    // "file:line:column" of the node's begin position.
    std::string locationString() const;

    // The location of a node built without one: no file, all positions 0.
    static const zorv::location &noLocation();

    // Deletes a node (null is fine). Nested deletes are queued instead of
    // recursing, so destroying a deep tree does not exhaust the stack.
    static void release(ZorvNode *node);
    // Deletes every entry and then the list itself.
    static void releaseList(ZorvNodeList *list);

    // Nesting below this many levels is not descended into by the debug text,
    // the XML dump and constant folding (see textOf, dumpChild, isFoldable).
    static constexpr int maxNestingDepth = 1000;

    ZorvFileName file;
    int32_t bline = 0;
    int32_t bcol = 0;
    int32_t eline = 0;
    int32_t ecol = 0;
    // How deeply an expression nests, as the parser measures it while it
    // builds the tree (0 for every other node).
    int32_t expressionDepth = 0;

protected:
    // A child's debug text: "null" when missing, "..." when nested too deeply.
    static std::string textOf(const ZorvNode *child);
    // A child's XML at depth: a Null line when missing, an Omitted line when
    // nested too deeply.
    static void dumpChild(const ZorvNode *child, int indent, int depth, std::ostream &out);
    // Folding of a child: a missing or too deeply nested child is not constant.
    static bool isFoldable(const ZorvNode *child, const zorv::SymbolQueries &symbols);
    static uint32_t foldedValue(const ZorvNode *child, const zorv::SymbolQueries &symbols);

    // Composite XML element around the items written by writeContent.
    template <typename Content>
    void dumpComposite(const char *name, int indent, int depth, std::ostream &out, Content writeContent) const;
    static void dumpOperator(int code, const std::string &name, int indent, int depth, std::ostream &out);
    static void dumpWrapper(const char *name, const ZorvNodeList *items, int indent, int depth, std::ostream &out);

    // Prints a compiler error (tool "zcc") through the diagnostics printer.
    static void printError(const char *format, ...) __attribute__((format(printf, 1, 2)));
};

// `node` as a `Node` when it is one, told by its kind: for the final node
// classes that declare a Kind of their own (a dynamic cast costs far more).
template <typename Node, typename From>
Node *nodeCast(From *node)
{
    static_assert(std::is_final<std::remove_const_t<Node>>::value, "only a final class is told by its kind");
    return node && node->type() == Node::Kind ? static_cast<Node *>(node) : nullptr;
}

void writeXmlIndent(int indent, int depth, std::ostream &out);
void writeXmlNull(int indent, int depth, std::ostream &out);

template <typename Content>
void ZorvNode::dumpComposite(const char *name, int indent, int depth, std::ostream &out, Content writeContent) const
{
    writeXmlIndent(indent, depth, out);
    writeXmlOpenTag(name, out, false);
    writeContent();
    writeXmlIndent(indent, depth, out);
    writeXmlCloseTag(name, out);
}
