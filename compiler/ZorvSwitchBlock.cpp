#include "ZorvSwitchBlock.h"

#include "ZorvBlock.h"
#include "ZorvCompoundBlock.h"
#include "ZorvSwitchBranch.h"

ZorvSwitchBlock::ZorvSwitchBlock(ZorvNode *subject, const zorv::location &loc)
    : ZorvStatement(loc), subject(subject)
{
}

ZorvSwitchBlock::~ZorvSwitchBlock()
{
    release(subject);
    for (ZorvSwitchBranch *branch : branches)
        release(branch);
    for (ZorvNode *statement : strayStatements)
        release(statement);
}

bool ZorvSwitchBlock::setBody(ZorvNode *statement)
{
    auto *block = dynamic_cast<ZorvCompoundBlock *>(statement);
    if (!block) {
        printError("%s: switch keyword must be followed by a conditonal expression and a compound block, got %s\n",
                   locationString().c_str(), textOf(statement).c_str());
        release(statement);
        return valid = false;
    }
    if (block->declarations && !block->declarations->empty()) {
        printError("%s: No declarations are allowed inside a switch block\n", locationString().c_str());
        release(block);
        return valid = false;
    }

    bool result = true;
    if (block->body) {
        ZorvSwitchBranch *current = nullptr;
        for (ZorvNode *member : block->body->statements) {
            if (auto *branch = dynamic_cast<ZorvSwitchBranch *>(member)) {
                branches.push_back(branch);
                current = branch;
            } else if (!current) {
                printError("%s: %s inside switch block is out of context\n", locationString().c_str(),
                           textOf(member).c_str());
                strayStatements.push_back(member);
                result = false;
            } else {
                if (!current->body)
                    current->body = new ZorvBlock();
                current->body->append(member);
            }
        }
        // The statements now belong to this node.
        block->body->statements.clear();
    }
    release(block);
    return valid = result;
}

std::string ZorvSwitchBlock::toString() const
{
    return "switch by <" + textOf(subject) + "> with " + std::to_string(branches.size()) + " branches";
}

void ZorvSwitchBlock::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("Switch", indent, depth, out, [&] {
        dumpChild(subject, indent, depth + 1, out);
        writeXmlIndent(indent, depth + 1, out);
        out << "<Branches>\n";
        for (const ZorvSwitchBranch *branch : branches)
            dumpChild(branch, indent, depth + 2, out);
        writeXmlIndent(indent, depth + 1, out);
        out << "</Branches>\n";
    });
}

bool ZorvSwitchBlock::doCompile(zorv::CodeGenerator &, std::ostream &)
{
    return notImplemented("switch statement");
}
