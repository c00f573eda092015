#pragma once
// The engine's sums read and add doubles with the processor's SSE
// instructions. After code that used the wide AVX registers and left their
// upper halves in use (some of Qt's text routines do, and the host's window
// runs between our statements and inside their progress callbacks), every
// such instruction waits on those halves: the exact SUM of a column took
// half as long again, measured. Clearing them where our work starts costs
// one instruction.

namespace qelvan::db {

/// Marks the upper halves of the AVX registers unused, where the processor
/// has them; nothing elsewhere. Any function may: they hold nothing across
/// a call.
void releaseWideRegisters() noexcept;

} // namespace qelvan::db
