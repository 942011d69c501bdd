// The game's helper header: a call lists at most sixteen arguments, and a longer list does not compile.
#include "game/Game.h"

using namespace Game;

namespace
{
template <std::size_t N>
constexpr bool CallTakes = requires(const BuiltinSlotRecord& builtin, const Value (&arguments)[N]) {
    Call(builtin, nullptr, nullptr, arguments);
};
template <std::size_t N>
constexpr bool CallScriptTakes =
    requires(const Value (&arguments)[N]) { CallScript(0, nullptr, nullptr, arguments); };

static_assert(CallTakes<1> && CallTakes<15> && CallTakes<16> && !CallTakes<17> && !CallTakes<40>);
static_assert(CallScriptTakes<1> && CallScriptTakes<16> && !CallScriptTakes<17>);
} // namespace
