#include "cli/Completions.h"

#include "cli/CliOptions.h"

#include <vector>

namespace harvix {
namespace {

enum class ValueKind
{
    None,    // a switch
    Choices, // one of a few words
    Folder,
    File,
    Other // free text (a name)
};

ValueKind KindOf(const OptionSpec& spec)
{
    if (spec.valueName.empty())
        return ValueKind::None;
    if (!spec.choices.empty())
        return ValueKind::Choices;
    if (spec.valueName == "DIR")
        return ValueKind::Folder;
    if (spec.valueName == "FILE" || spec.valueName == "F")
        return ValueKind::File;
    return ValueKind::Other;
}

// A description short enough for a menu: the help's first clause.
std::string Summary(const OptionSpec& spec)
{
    std::string text = spec.help;
    if (const std::size_t at = text.find(';'); at != std::string::npos)
        text.resize(at);
    while (!text.empty() && (text.back() == ' ' || text.back() == ','))
        text.pop_back();
    constexpr std::size_t kMost = 72;
    if (text.size() > kMost) {
        text.resize(text.rfind(' ', kMost - 3));
        text += "...";
    }
    return text;
}

// `text` inside single quotes of any of the three shells.
std::string Quoted(std::string_view text)
{
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string Bash()
{
    const std::vector<OptionSpec> specs = OptionSpecs();
    std::string words;
    std::string cases;
    for (const OptionSpec& spec : specs) {
        const bool takesValue = !spec.valueName.empty();
        words += " --" + std::string(spec.longName) + (takesValue ? "=" : "");
        if (spec.shortName != '\0')
            words += std::string(" -") + spec.shortName;
        std::string reply;
        switch (KindOf(spec)) {
        case ValueKind::Choices:
            reply = "COMPREPLY=($(compgen -W " + Quoted(spec.choices) + " -- \"$cur\"))";
            break;
        case ValueKind::Folder:
            reply = "compopt -o filenames; COMPREPLY=($(compgen -d -- \"$cur\"))";
            break;
        case ValueKind::File:
            reply = "compopt -o filenames; COMPREPLY=($(compgen -f -- \"$cur\"))";
            break;
        case ValueKind::Other:
            reply = "COMPREPLY=()";
            break;
        case ValueKind::None:
            continue;
        }
        std::string names = "--" + std::string(spec.longName);
        if (spec.shortName != '\0')
            names += std::string("|-") + spec.shortName;
        cases += "        " + names + ") " + reply + "; return ;;\n";
    }
    return "# bash completion for harvix-cli; made from its option table, do not edit.\n"
           "_harvix_cli()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} opt=\n"
           "    local prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    # bash cuts --opt=value into --opt, = and value.\n"
           "    if [[ $cur == = ]]; then\n"
           "        opt=$prev cur=\n"
           "    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then\n"
           "        opt=${COMP_WORDS[COMP_CWORD-2]}\n"
           "    elif [[ $cur == --*=* ]]; then\n"
           "        opt=${cur%%=*} cur=${cur#*=}\n"
           "    else\n"
           "        opt=$prev\n"
           "    fi\n"
           "    case $opt in\n" +
           cases +
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W " +
           Quoted(words.substr(1)) +
           " -- \"$cur\"))\n"
           "        [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace\n"
           "        return\n"
           "    fi\n"
           "    compopt -o filenames\n"
           "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "}\n"
           "complete -F _harvix_cli harvix-cli\n";
}

// Text inside the brackets of a zsh option description.
std::string ZshDescription(const OptionSpec& spec)
{
    std::string out;
    for (const char c : Summary(spec)) {
        if (c == '[' || c == ']' || c == ':' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string Zsh()
{
    std::string specs;
    for (const OptionSpec& spec : OptionSpecs()) {
        const std::string name = "--" + std::string(spec.longName);
        std::string action;
        switch (KindOf(spec)) {
        case ValueKind::Choices:
            action = ":" + std::string(spec.valueName) + ":(" + std::string(spec.choices) + ")";
            break;
        case ValueKind::Folder:
            action = ":" + std::string(spec.valueName) + ":_files -/";
            break;
        case ValueKind::File:
            action = ":" + std::string(spec.valueName) + ":_files";
            break;
        case ValueKind::Other:
            action = ":" + std::string(spec.valueName) + ": ";
            break;
        case ValueKind::None:
            break;
        }
        const std::string value = spec.valueName.empty() ? "" : "=";
        const std::string text = "[" + ZshDescription(spec) + "]" + action;
        if (spec.shortName != '\0') {
            const std::string shortName = std::string("-") + spec.shortName;
            specs += "    " + Quoted("(" + shortName + " " + name + ")") + "{" + shortName + "," +
                     name + value + "}" + Quoted(text) + " \\\n";
        } else {
            specs += "    " + Quoted(name + value + text) + " \\\n";
        }
    }
    return "#compdef harvix-cli\n"
           "# zsh completion for harvix-cli; made from its option table, do not edit.\n"
           "_arguments -s -S \\\n" +
           specs + "    '*:file:_files'\n";
}

std::string Fish()
{
    std::string out = "# fish completion for harvix-cli; made from its option table, do not "
                      "edit.\n";
    for (const OptionSpec& spec : OptionSpecs()) {
        std::string line = "complete -c harvix-cli";
        if (spec.shortName != '\0')
            line += std::string(" -s ") + spec.shortName;
        line += " -l " + std::string(spec.longName);
        switch (KindOf(spec)) {
        case ValueKind::Choices:
            line += " -x -a " + Quoted(spec.choices);
            break;
        case ValueKind::Folder:
            line += " -x -a '(__fish_complete_directories)'";
            break;
        case ValueKind::File:
            line += " -r -F";
            break;
        case ValueKind::Other:
            line += " -x";
            break;
        case ValueKind::None:
            break;
        }
        out += line + " -d " + Quoted(Summary(spec)) + "\n";
    }
    return out;
}

} // namespace

std::optional<Shell> ShellNamed(std::string_view name)
{
    if (name == "bash")
        return Shell::Bash;
    if (name == "zsh")
        return Shell::Zsh;
    if (name == "fish")
        return Shell::Fish;
    return std::nullopt;
}

std::string CompletionScript(Shell shell)
{
    switch (shell) {
    case Shell::Bash:
        return Bash();
    case Shell::Zsh:
        return Zsh();
    case Shell::Fish:
        return Fish();
    }
    return {};
}

} // namespace harvix
