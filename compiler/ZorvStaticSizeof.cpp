/*
 * Supplies the word size of the target, as a value for folding or as a load into EAX. Both ways
 * ask wordSize(), so they agree for the same board support package.
 */
#include "ZorvStaticSizeof.h"
#include "CodeGenerator.h"
#include "InstructionSet.h"

#include "ZorvSymbolQueries.h"

ZorvStaticSizeof::ZorvStaticSizeof(int typeCode, const zorv::location &loc)
    : ZorvExpression(loc), typeCode(typeCode)
{
}

std::string ZorvStaticSizeof::toString() const
{
    return "platform_int_size";
}

void ZorvStaticSizeof::dumpXml(int indent, int depth, std::ostream &out) const
{
    writeXmlIndent(indent, depth, out);
    out << "<Sizeof ";
    writeXmlAttributes(out);
    // The argument is fixed text; typeCode is not read here.
    out << " argument=\"var\" />\n";
}

bool ZorvStaticSizeof::isConstant(const zorv::SymbolQueries &) const
{
    // Needs no symbol lookup, so it holds in any context.
    return true;
}

uint32_t ZorvStaticSizeof::constantValue(const zorv::SymbolQueries &symbols) const
{
    return symbols.wordSize();
}

bool ZorvStaticSizeof::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    generator.emitSto(zorv::isa::EAX, generator.wordSize(), out);
    return true;
}
