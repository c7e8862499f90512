/*
 * Sorts the parsed body of a switch into branches and compiles them. setBody() has to run first:
 * it fills the branch list and sets the valid flag, without which doCompile() refuses. doCompile()
 * emits the subject, checks all labels before any branch code is written, then emits the cases in
 * source order and the default last. The dispatch follows the bodies, when each case has been
 * registered with the generator.
 */
#include "ZorvSwitchBlock.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"
#include "ZorvConstantExpression.h"
#include "ZorvInteger.h"
#include <map>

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
    // Branches and stray statements were moved out of the parsed block by setBody(), so this node
    // has to free them.
    for (ZorvSwitchBranch *branch : branches)
        release(branch);
    for (ZorvNode *statement : strayStatements)
        release(statement);
}

bool ZorvSwitchBlock::setBody(ZorvNode *statement)
{
    // The kinds of a compound block and of a branch belong to those classes
    // alone (nothing derives from them).
    auto *block = statement && statement->type() == ZorvNodeKind::CompoundBlock
                      ? static_cast<ZorvCompoundBlock *>(statement) : nullptr;
    // A null statement also lands here, since the kind is read only when there is one.
    if (!block) {
        printError("%s: switch keyword must be followed by a conditonal expression and a compound block, got %s\n",
                   locationString().c_str(), textOf(statement).c_str());
        release(statement);
        return valid = false;
    }
    // Tested before any statement is moved, so releasing the block still frees its whole content.
    if (block->declarations && !block->declarations->empty()) {
        printError("%s: No declarations are allowed inside a switch block\n", locationString().c_str());
        release(block);
        return valid = false;
    }

    bool result = true;
    // A block without a body leaves the branch list empty and is still valid; doCompile() then
    // warns and skips it.
    if (block->body) {
        ZorvSwitchBranch *current = nullptr;
        // Each statement goes to the latest branch seen. The sequence case 1, a, b, default, c
        // gives two branches, the first holding a and b, the second c.
        for (ZorvNode *member : block->body->statements) {
            if (member && member->type() == ZorvNodeKind::SwitchBranch) {
                auto *branch = static_cast<ZorvSwitchBranch *>(member);
                branches.push_back(branch);
                current = branch;
            } else if (!current) {
                printError("%s: %s inside switch block is out of context\n", locationString().c_str(),
                           textOf(member).c_str());
                // Kept so that it is freed with this node. The loop goes on, so that each
                // misplaced statement is reported and the later branches are still collected.
                strayStatements.push_back(member);
                result = false;
            } else {
                // The body is created for the first statement that needs it. In "case 1: case 2:
                // x" the first branch gets none and its body stays null, which the branch accepts
                // when compiled.
                if (!current->body)
                    current->body = new ZorvBlock();
                current->body->append(member);
            }
        }
        // The statements now belong to this node.
        block->body->statements.clear();
    }
    // The statement list was emptied above, so this frees the block without the nodes that have
    // moved.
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

bool ZorvSwitchBlock::preprocess(zorv::CodeGenerator &generator, const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(subject, generator, lineMap))
        return false;
    substitute(subject);
    // Branches are preprocessed in place and not passed to substitute(), so the list keeps its
    // ZorvSwitchBranch nodes. Stray statements are left out, as they are never compiled.
    for (ZorvSwitchBranch *branch : branches) {
        if (!preprocessChild(branch, generator, lineMap))
            return false;
    }
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvSwitchBlock::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    if (!valid) {
        printError("%s: switch block is invalid and cannot be compiled\n", locationString().c_str());
        return false;
    }
    // Checked before the subject is compiled, so a misplaced switch writes nothing.
    if (!generator.inFunction()) {
        printError("%s: a switch statement cannot appear here\n", locationString().c_str());
        return false;
    }
    if (!subject) {
        printError("%s: a conditional expression is mandatory in a switch-case statement\n", locationString().c_str());
        return false;
    }
    if (!subject->compile(generator, out))
        return pass::whileCompiling(*this);
    // The subject's code is already written at this point, so its side effects remain even when
    // there is nothing to choose from.
    if (branches.empty()) {
        pass::warning("%s: skipping empty switch block (no branches)\n", locationString().c_str());
        return true;
    }

    // The map serves to find duplicates, while the vector keeps the source order for emission.
    // With case 3 before case 1, the map would give 1 first, but the bodies must be written as 3,
    // then 1, to keep their order.
    std::map<uint32_t, const ZorvSwitchBranch *> values;
    std::vector<std::pair<uint32_t, ZorvSwitchBranch *>> cases;
    ZorvSwitchBranch *defaultBranch = nullptr;
    for (ZorvSwitchBranch *branch : branches) {
        if (!branch)
            continue;
        if (!branch->caseValue) {
            if (defaultBranch) {
                printError("%s: multiple default labels in one switch\n", branch->locationString().c_str());
                printError("%s: last one here\n", locationString().c_str());
                return false;
            }
            defaultBranch = branch;
            continue;
        }
        const ZorvNode *value = branch->caseValue;
        // An integer inside the wrapper is used directly; any other value is asked through the
        // wrapper itself.
        const auto *inner = dynamic_cast<const ZorvConstantExpression *>(value);
        if (inner && dynamic_cast<const ZorvInteger *>(inner->expression))
            value = inner->expression;
        // This must come before constantValue(), whose result is used as a label without further
        // checks.
        if (!value->isConstant(generator)) {
            printError("%s: an integer constant is expected in here, but received %s\n", locationString().c_str(),
                       value->toString().c_str());
            return false;
        }
        const uint32_t number = value->constantValue(generator);
        // emplace() reports false when the number is already there. Labels are compared by value,
        // not by spelling, so two expressions that both fold to 4 clash.
        if (!values.emplace(number, branch).second) {
            printError("%s: duplicate case value %s\n", branch->locationString().c_str(),
                       branch->caseValue->toString().c_str());
            printError("%s: the second one here\n", locationString().c_str());
            return false;
        }
        cases.emplace_back(number, branch);
    }
    // A warning only; the switch is still compiled, without a default.
    if (!defaultBranch) {
        pass::warning("%s: no default label in switch statement that does not cover the whole range or the values\n",
                      locationString().c_str());
    }

    generator.beginSwitch(out);
    for (const auto &entry : cases) {
        // The case is registered right before its branch is compiled. A branch with no body writes
        // nothing between its own addCase() and the next call.
        generator.addCase(entry.first, out);
        if (!entry.second->compile(generator, out))
            return pass::whileCompiling(*this);
    }
    // The default comes after every case, wherever it was written.
    if (defaultBranch) {
        generator.setSwitchDefault(out);
        if (!defaultBranch->compile(generator, out)) {
            printError("%s: error compiling default branch of the switch block\n", locationString().c_str());
            return pass::whileCompiling(*this);
        }
        // Closes the default body, which is the last one; without a default, endSwitchBody() takes
        // this place.
        generator.switchBreak(out);
    } else {
        generator.endSwitchBody(out);
    }
    std::string message;
    // Has to wait until here because the cases and the default are made known to the generator by
    // the calls above.
    if (!generator.emitSwitchDispatch(out, message)) {
        printError("%s: compiler internal error: %s\n", locationString().c_str(), message.c_str());
        return false;
    }
    generator.endSwitch(out);
    return true;
}
