/*
 * Holds what all tree nodes share: source positions, the compile wrapper, text and XML output,
 * constant folding, deletion and error printing. Parents reach children through static helpers
 * such as textOf, dumpChild, isFoldable and release, which accept null. Two per-thread variables
 * limit stack use: nestingDepth cuts off walks that go too deep, and pendingReleases turns the
 * deletion of a tree into a loop. A node that calls its child's method directly is not covered by
 * the depth limit.
 */
#include "ZorvNode.h"

#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"
#include "ZorvDiagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Nodes waiting for deletion while a release loop runs on this thread.
thread_local std::vector<ZorvNode *> *pendingReleases = nullptr;

// Nesting level of the recursive walks (debug text, XML dump, folding).
thread_local int nestingDepth = 0;

// Counts one level for as long as it lives, so early returns are covered too. A copy would lower
// the counter a second time, hence the deleted copy operations.
class NestingGuard
{
public:
    NestingGuard() { ++nestingDepth; }
    ~NestingGuard() { --nestingDepth; }
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

    // The guard has already counted itself, so exactly maxNestingDepth levels pass and the next
    // one is refused.
    bool tooDeep() const { return nestingDepth > ZorvNode::maxNestingDepth; }
};

} // namespace

ZorvNode::ZorvNode(const zorv::location &loc)
    : file(loc.begin.filename ? ZorvFileName(*loc.begin.filename) : ZorvFileName()),
      bline(loc.begin.line),
      bcol(loc.begin.column),
      eline(loc.end.line),
      ecol(loc.end.column)
{
}

ZorvNode::~ZorvNode() = default;

const zorv::location &ZorvNode::noLocation()
{
    static const zorv::location nowhere(zorv::position(nullptr, 0, 0), zorv::position(nullptr, 0, 0));
    return nowhere;
}

bool ZorvNode::compile(zorv::CodeGenerator &generator, std::ostream &out)
{
    // The debug-location bracket: code emitted by doCompile is recorded
    // against this node's source range.
    generator.beginNode(*this, out);
    // The result is kept instead of returned at once, because endNode must close the bracket even
    // after a failure.
    const bool result = doCompile(generator, out);
    std::string error;
    if (!generator.endNode(*this, out, error)) {
        printError("%s: internal error - debug stack corruption, error was: %s\n", locationString().c_str(),
                   error.c_str());
        return false;
    }
    return result;
}

bool ZorvNode::preprocess(zorv::CodeGenerator &, const std::vector<zorv::LineMapEntry> &lineMap)
{
    // Enough for a node without children; one that has children must override this to reach them.
    zorv::pass::remapLocation(*this, lineMap);
    return true;
}

bool ZorvNode::isConstant(const zorv::SymbolQueries &) const
{
    return false;
}

uint32_t ZorvNode::constantValue(const zorv::SymbolQueries &) const
{
    // Not a real value: callers must ask isConstant first.
    return 0;
}

void ZorvNode::writeXmlAttributes(std::ostream &out) const
{
    out << "file=\"" << file << "\" bline=\"" << bline << "\" bcol=\"" << bcol << "\" eline=\"" << eline
        << "\" ecol=\"" << ecol << "\" type=\"" << type() << "\"";
}

void ZorvNode::writeXmlOpenTag(const std::string &name, std::ostream &out, bool selfClosing) const
{
    out << "<" << name << " ";
    writeXmlAttributes(out);
    out << (selfClosing ? " />\n" : ">\n");
}

void ZorvNode::writeXmlCloseTag(const std::string &name, std::ostream &out) const
{
    out << "</" << name << ">\n";
}

std::string ZorvNode::locationString() const
{
    return file.str() + ":" + std::to_string(bline) + ":" + std::to_string(bcol);
}

// Deletes a whole tree without deep recursion. The outermost call sets up the list and loops over
// it; destructors run by that loop call release again, find the list and only add their children.
// Destructors must therefore pass children to release, not delete them directly.
void ZorvNode::release(ZorvNode *node)
{
    if (!node)
        return;
    if (pendingReleases) {
        // A destructor further up is deleting a subtree: queue the child
        // instead of recursing into it.
        pendingReleases->push_back(node);
        return;
    }
    std::vector<ZorvNode *> pending{node};
    pendingReleases = &pending;
    while (!pending.empty()) {
        ZorvNode *next = pending.back();
        // Must come before the delete: the destructor may push children, and a later pop_back
        // would drop one of those instead.
        pending.pop_back();
        delete next;
    }
    // Without this reset the next release on this thread would push into a vector that no longer
    // exists.
    pendingReleases = nullptr;
}

void ZorvNode::releaseList(ZorvNodeList *list)
{
    if (!list)
        return;
    for (ZorvNode *entry : *list)
        release(entry);
    // The list can go even while its nodes still wait for deletion, since the queue holds the node
    // pointers and not the list.
    delete list;
}

std::string ZorvNode::textOf(const ZorvNode *child)
{
    if (!child)
        return "null";
    // Lives until toString returns, so textOf calls made inside it count one level deeper.
    NestingGuard guard;
    if (guard.tooDeep())
        return "...";
    return child->toString();
}

void ZorvNode::dumpChild(const ZorvNode *child, int indent, int depth, std::ostream &out)
{
    if (!child) {
        writeXmlNull(indent, depth, out);
        return;
    }
    NestingGuard guard;
    if (guard.tooDeep()) {
        writeXmlIndent(indent, depth, out);
        out << "<Omitted reason=\"too deeply nested\" />\n";
        return;
    }
    child->dumpXml(indent, depth, out);
}

bool ZorvNode::isFoldable(const ZorvNode *child, const zorv::SymbolQueries &symbols)
{
    if (!child)
        return false;
    NestingGuard guard;
    // Past the depth limit a child counts as not constant and is left unfolded.
    return !guard.tooDeep() && child->isConstant(symbols);
}

uint32_t ZorvNode::foldedValue(const ZorvNode *child, const zorv::SymbolQueries &symbols)
{
    if (!child)
        return 0;
    NestingGuard guard;
    // The 0 for a missing or too deep child looks like a real value; isFoldable is false in both
    // cases and tells them apart.
    return guard.tooDeep() ? 0 : child->constantValue(symbols);
}

void ZorvNode::dumpOperator(int code, const std::string &name, int indent, int depth, std::ostream &out)
{
    writeXmlIndent(indent, depth, out);
    out << "<Operator code=\"" << code << "\" value=\"" << name << "\" />\n";
}

void ZorvNode::dumpWrapper(const char *name, const ZorvNodeList *items, int indent, int depth, std::ostream &out)
{
    writeXmlIndent(indent, depth, out);
    out << "<" << name << ">\n";
    // A null list still gets its opening and closing tag, while a null item inside a list becomes
    // a Null element.
    if (items) {
        for (const ZorvNode *item : *items)
            dumpChild(item, indent, depth + 1, out);
    }
    writeXmlIndent(indent, depth, out);
    out << "</" << name << ">\n";
}

void ZorvNode::printError(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // A va_list can be walked only once, so the length is measured on a copy and args is kept for
    // the real formatting.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    // The measured length leaves out the closing NUL, hence the extra byte.
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // The finished text is passed as an argument to "%s", so a percent sign in it is not taken as
    // a format.
    compiler_message("zcc", "error", zorv::kColourError, "%s", text.data());
}

void writeXmlIndent(int indent, int depth, std::ostream &out)
{
    if (indent <= 0 || depth <= 0)
        return;
    // Both factors are widened before multiplying, so the product cannot overflow int. Indent 2 at
    // depth 3 gives 6 spaces.
    out << std::string(static_cast<size_t>(indent) * static_cast<size_t>(depth), ' ');
}

void writeXmlNull(int indent, int depth, std::ostream &out)
{
    writeXmlIndent(indent, depth, out);
    out << "<Null />\n";
}
