// A built-in called with a script object among its arguments whose valueOf frees the text of a later argument,
// as the game's variables reach a built-in as bare copies.
#pragma once

#include "tests/Function/BuiltinCall.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <vector>

namespace BuiltinCall
{

// The real the built-in answers when -1 among the marks is the object (converting to objectAnswer, after it
// frees the text) and -2 the text "8"; every other mark is that number.
inline double RealWhileAConversionFreesAText(const char* name, const std::vector<double>& marks, double objectAnswer)
{
    Fixture::HeldText held;
    const RValue text = held.Hold("8");
    Fixture::ValueOfObject freeing([&] { held.Free(); }, objectAnswer);
    std::vector<RValue> args;
    for (const double mark : marks)
        args.push_back(mark == -1 ? freeing.v : mark == -2 ? text : R(mark));
    return Call(name, args).Real();
}

} // namespace BuiltinCall
