// Writes a completion script of harvix-cli to standard output, at build time:
//   harvix-completions bash|zsh|fish
#include "cli/Completions.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const auto shell = argc == 2 ? harvix::ShellNamed(argv[1]) : std::nullopt;
    if (!shell) {
        std::fprintf(stderr, "usage: harvix-completions bash|zsh|fish\n");
        return 2;
    }
    const std::string script = harvix::CompletionScript(*shell);
    return std::fwrite(script.data(), 1, script.size(), stdout) == script.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}
