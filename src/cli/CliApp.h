#pragma once

namespace harvix {

// Exit status as grep's: 0 when at least one address was printed (or written), 1 when none,
// 2 when a file could not be read or written.
int RunCli(int argc, char** argv);

} // namespace harvix
