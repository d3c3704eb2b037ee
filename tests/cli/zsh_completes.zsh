# Types a line and a Tab into an interactive zsh on a pseudo-terminal and writes what the line
# then holds into a file:  zsh -f zsh_completes.zsh FUNCTION_DIR LINE FOLDER OUT
zmodload zsh/zpty
zpty -b z zsh -f -i
zpty -w z "PS1='> '; cd ${(q)3}; fpath=(${(q)1} \$fpath); autoload -U compinit; compinit -u -D"
zpty -w z "show() { print -r -- \"\$BUFFER\" > ${(q)4}; }; zle -N show; bindkey '^X' show"
zpty -w -n z "$2"$'\t'$'\x18'
for i in {1..200}; do [[ -s $4 ]] && break; sleep 0.05; done
zpty -d z
