/*
 * Checks a function declaration and has the generator open, fill and close the function. The
 * preprocess pass handles the name, the parameters and the body; doCompile then validates the name
 * and each parameter, compares signatures, and only afterwards calls beginFunction, compiles the
 * body and calls endFunction. The output stream is first used by beginFunction, so a declaration
 * refused by the earlier checks writes no code. A prototype stops after beginFunction.
 */
#include "ZorvFunctionDeclaration.h"
#include "CodeGenerator.h"
#include "ZorvCompileSupport.h"
#include "ZorvVariableDeclaration.h"
#include <set>

#include "ZorvCompoundBlock.h"
#include "ZorvIdentifier.h"

ZorvFunctionDeclaration::ZorvFunctionDeclaration(ZorvIdentifier *name, ZorvDeclarationList *arguments,
                                                 ZorvCompoundBlock *body, const zorv::location &loc)
    : ZorvStatement(loc), name(name), arguments(arguments), body(body)
{
}

ZorvFunctionDeclaration::~ZorvFunctionDeclaration()
{
    release(name);
    releaseList(arguments);
    release(body);
}

std::string ZorvFunctionDeclaration::toString() const
{
    // Only the number of parameters is shown: a function with two of them prints (...@2) after its
    // name.
    const size_t argumentCount = arguments ? arguments->size() : 0;
    return "declare <" + textOf(name) + ">(...@" + std::to_string(argumentCount) + "){" + textOf(body) + "}";
}

void ZorvFunctionDeclaration::dumpXml(int indent, int depth, std::ostream &out) const
{
    dumpComposite("FunctionDeclaration", indent, depth, out, [&] {
        dumpChild(name, indent, depth + 1, out);
        dumpWrapper("Arguments", arguments, indent, depth + 1, out);
        if (body) {
            writeXmlIndent(indent, depth + 1, out);
            out << "<Body>\n";
            // The body sits two levels down because it is nested in the Body element, which a
            // prototype does not get.
            dumpChild(body, indent, depth + 2, out);
            writeXmlIndent(indent, depth + 1, out);
            out << "</Body>\n";
        }
    });
}

bool ZorvFunctionDeclaration::preprocess(zorv::CodeGenerator &generator,
                                         const std::vector<zorv::LineMapEntry> &lineMap)
{
    using namespace zorv::pass;
    if (!preprocessChild(name, generator, lineMap) || !requirePlainName(*this, name))
        return false;
    if (arguments) {
        for (ZorvNode *argument : *arguments) {
            if (!preprocessChild(argument, generator, lineMap))
                return false;
        }
    }
    if (!preprocessChild(body, generator, lineMap))
        return false;
    remapLocation(*this, lineMap);
    return true;
}

bool ZorvFunctionDeclaration::doCompile(zorv::CodeGenerator &generator, std::ostream &out)
{
    using namespace zorv;
    const char *where = nullptr;
    // The pointer below refers to this string's buffer, so the string must live as long as
    // messages are printed.
    const std::string location = locationString();
    where = location.c_str();
    if (!name) {
        printError("%s: identifier expected as a function name, but %s received\n", where, "null");
        return false;
    }
    const std::string &function = name->name;
    // Functions do not nest; a declaration met while another function is open is refused here.
    if (generator.inFunction()) {
        printError("%s: a function cannot be declared here\n", where);
        return false;
    }
    // A known function may come again only when it has just a prototype so far and this
    // declaration brings the body. A second prototype or a second body is a redefinition, and so
    // is a name for which isDeclared holds.
    if (generator.isDeclared(function)
        || (generator.isFunction(function) && !(generator.isPrototypeOnly(function) && body))) {
        printError("%s: redefinition of %s\n", where, function.c_str());
        return false;
    }
    if (CodeGenerator::isReservedWord(function) || CodeGenerator::isBuiltinFunction(function)) {
        printError("%s: cannot declare variable %s - conflicts with a keyword or an internal function\n", where,
                   function.c_str());
        return false;
    }
    // The two lists grow together, so index i in both belongs to the same parameter.
    std::vector<std::string> parameters;
    std::vector<uint32_t> kinds;
    std::set<std::string> seen;
    if (arguments) {
        for (const ZorvNode *argument : *arguments) {
            const auto *declaration = dynamic_cast<const ZorvVariableDeclaration *>(argument);
            if (!declaration) {
                printError("%s: expected a variable declaration, received %s\n", where,
                           argument ? argument->toString().c_str() : "null");
                return false;
            }
            if (!declaration->name) {
                printError("%s: missing variable declatation (%s)\n", where, "null");
                return false;
            }
            const std::string &parameter = declaration->name->name;
            // Special function names are refused for parameters only; the function itself may
            // carry one, provided its signature passes the check after the loop.
            if (CodeGenerator::isReservedWord(parameter) || CodeGenerator::isBuiltinFunction(parameter)
                || CodeGenerator::isSpecialFunction(parameter)) {
                printError("%s: a keyword / internal or special function name %s cannot be used as an argument name\n",
                           where, parameter.c_str());
                return false;
            }
            // The explicit comparison is needed because this function has not been handed to
            // beginFunction yet, so isFunction need not know its name.
            if (generator.isFunction(parameter) || parameter == function) {
                printError("%s: argument name %s conflicts with a function declaration\n", where, parameter.c_str());
                return false;
            }
            if (!seen.insert(parameter).second) {
                // Two parameters of one name would share a slot.
                printError("%s: redefinition of %s\n", where, parameter.c_str());
                return false;
            }
            // Shadowing is allowed: this warning and the next do not stop the compilation.
            if (generator.isGlobal(parameter))
                pass::warning("%s: argument name %s shadows a declared variable\n", where, parameter.c_str());
            if (generator.isLabel(parameter))
                pass::warning("%s: argument name %s shadows a label\n", where, parameter.c_str());
            parameters.push_back(parameter);
            // Every parameter gets the same kind, so the signature checks below can tell two
            // declarations apart only by their number of parameters.
            kinds.push_back(KindIdentifier);
        }
    }
    if (CodeGenerator::isSpecialFunction(function) && !generator.checkCallSignature(function, kinds)) {
        printError("%s: %s is a special function an must have the pre-defined signature\n", where, function.c_str());
        return false;
    }
    // Reached when a body follows its prototype. A function announced with one parameter and
    // defined with two brings a kinds list of length 2 here, and the comparison has to happen
    // before beginFunction receives the new parameters.
    if (generator.isPrototypeOnly(function) && !generator.checkCallSignature(function, kinds)) {
        printError("%s: redefinition of a forward-declared function %s with a different signature\n", where,
                   function.c_str());
        return false;
    }
    std::string message;
    // The flag that is true for a null body tells the generator that no code will follow.
    if (!generator.beginFunction(function, parameters, kinds, body == nullptr, out, message)) {
        printError("%s: %s\n", where, message.c_str());
        return false;
    }
    // endFunction is paired only with a beginFunction call made for a body, so a prototype must
    // leave before it.
    if (!body)
        return true;
    if (!body->compile(generator, out))
        return pass::whileCompiling(*this);
    // Called only after the whole body has compiled, so the closing code follows the last
    // statement.
    if (!generator.endFunction(out, message)) {
        printError("%s: %s\n", where, message.c_str());
        return false;
    }
    return true;
}
