// The optimiser: rewrites each function's stack code in place to drop push/pop pairs and temporaries.
#pragma once

#include "script/compiler/compiler_state.h"

namespace script {

// Runs the seven steps twice over every script function of [state]:
// push/pop pairing, move merging, temporary propagation, compaction, index
// folding, compaction, concat and constant folding. Every rewrite keeps
// each function's effect on variables, the stack and _RetVal; constants are
// folded only when the result is exactly what the interpreter would compute
// and survives the listing's number text. The compiler's temporaries are
// taken to be dead at labels, jumps, calls and returns (the parser never
// carries one across them). Throws ParseError on an operand the parser
// cannot have made. Functions optimiseParsedFunction has done are not done
// again; the first failure it kept is thrown here.
void optimiseProgram(xCompilerState& state);

// Optimises script function [function] as soon as the parser has finished
// it, so that its unoptimised code is not held until the whole program is
// parsed. Its result is the same as optimiseProgram's; a failure is kept
// and thrown by optimiseProgram, with what the lexer then says, as if
// every function were optimised only then.
void optimiseParsedFunction(xCompilerState& state, std::int32_t function);

// One function's code; the state's tables supply symbols and take folded strings.
void optimiseFunction(xCompilerState& state, ICodeList& code);

}  // namespace script
