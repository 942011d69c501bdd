// A bytecode assembler for fixture containers: code entries written as listings, with labels for branches
// and names for variables, functions and strings, become the CODE, VARI, FUNC and STRG records with their
// reference chains. It also reads the runner's own listing back, byte for byte.
//
// One instruction per line, "; comment" to the end of a line, "name:" alone on a line is a label:
//   push.d 1.5 | push.i 7 | push.l 9 | push.b true | push.s "text" | push.e 3 | push.i.e 5 (immediate push)
//   push.v self.x | pop.v.d global.score | pushv.v self | push.v stack.x[] (scope and index from the stack)
//   push.l.v local.i | push.g.v global.g | push.b.v builtin.room_speed
//   add.d.i | set.d.d lt (lt le eq ne ge gt or a number) | conv.i.d | popz.v | dup.v 0
//   call.i name 2 (function by name, then the argument count) | ret.v | exit.i
//   b label | bt label | bf label | pushenv label | popenv label | popenv exit | break -1
//   pushenv object label (a script object on the stack is the target) | push.i @label (the label's offset)
// Scopes: self other all noone global builtin local stack, or a number (object index, or an instance id from
// 100000 up). "#N" after an instruction sets its 16-bit immediate. A line of the runner's listing
// ("0000000c : 0000...  mnemonic  operand") is taken from its bytes, with "$name$" operands and called names
// made into references again.
#pragma once

#include "tools/ContainerWriter/ContainerWriter.h"

#include <set>
#include <string>
#include <vector>

namespace Pack
{

struct AssemblySource
{
    std::string name;
    std::string text;
    uint16_t arguments = 0;
};

struct Assembly
{
    std::vector<Code> code;
    std::vector<Variable> variables;
    std::vector<Function> functions;
    std::vector<LocalNames> locals;
    std::vector<std::string> strings;      // the STRG strings, by index
    std::vector<std::string> debugStrings; // the watch-expression strings (".ds"), by index
    int32_t globals = 0, instances = 0, maxLocals = 0;

    // STRG (these strings first), CODE, VARI and FUNC, in that order.
    void AddTo(CContainerWriter& writer) const;
};

struct AssemblyOptions
{
    bool newForm = true; // format version above 14
    // Names that are built-in variables: their references resolve to the built-in table.
    std::set<std::string> builtinVariables;
};

// False with "entry:line: reason" when a line cannot be assembled.
bool Assemble(const std::vector<AssemblySource>& sources, const AssemblyOptions& options, Assembly* out,
              std::string* error);

} // namespace Pack
