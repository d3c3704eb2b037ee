#pragma once

// Shell completions for harvix-cli, written from its option table (CliOptions), so that a new
// option completes in every shell: options, their values (a list, a folder or a file) and
// file names.

#include <optional>
#include <string>
#include <string_view>

namespace harvix {

enum class Shell
{
    Bash,
    Zsh,
    Fish
};

std::optional<Shell> ShellNamed(std::string_view name);

// The completion script for `shell`, to install as share/bash-completion/completions/harvix-cli,
// share/zsh/vendor-completions/_harvix-cli or share/fish/vendor_completions.d/harvix-cli.fish.
std::string CompletionScript(Shell shell);

} // namespace harvix
