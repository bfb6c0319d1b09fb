// The assembled script built straight from a compilation's tables, as assembling its listing would build it.
#pragma once

#include "script/runtime/bytecode_file.h"

struct xCompilerState;

namespace script {

// Builds into [out] what assembling the listing the state writes gives, field
// for field, without writing or reading that text. False when the listing
// holds anything the assembler would refuse, or read otherwise than the
// tables say (a name read as a mnemonic, a string with a ';' the line is cut
// at, trace output on): the caller then assembles the listing text itself,
// for its diagnostics. [out] is unspecified after false.
[[nodiscard]] bool assembleCompiled(const xCompilerState& state, AssembledScript& out);

}  // namespace script
