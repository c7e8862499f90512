#pragma once

#include "DocumentWriter.h"

#include <ostream>
#include <string>

// Writes the disassembly document of the loaded image (the image store and
// the section bounds found by vm_load). When the image turns out to be
// damaged, the document says so and the fault is reported as a machine
// fault at the offset where reading ran short.
void disasm_write_document(std::ostream &out, DocumentKind kind, const std::string &version);
