#!/usr/bin/env bash
# The README's GNU parallel recipes, run as written:
#   recipes.sh HARVIX_CLI README
# - on one machine, twice in a row in the same folder: the same answer as one harvix-cli run
#   over the logs, also when a log holds no address and the names sort apart from their order;
# - across two hosts: two OpenSSH servers of this test's own on 127.0.0.2 and 127.0.0.3 (one
#   private port, keys made here, harvix-cli on their PATH), the logs sent, the outputs brought
#   back and the remote copies removed; the merged answer must equal one local run, byte for
#   byte. Both servers are stopped on every exit.
# Exit 77 (a skip for CTest) where it cannot run: not root, or a tool missing.
set -euo pipefail
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

skip() {
    echo "skipped: $*"
    exit 77
}
fail() {
    echo "FAILED: $*"
    exit 1
}
[ "$(id -u)" -eq 0 ] || skip "the ssh servers need root"
for tool in parallel rsync ssh ssh-keygen ss /usr/sbin/sshd; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

dir=$(mktemp -d)
pids=()
cleanup() {
    local status=$?
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$dir"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

export PATH=$(dirname "$cli"):$PATH LC_ALL=C
# parallel keeps its notes here rather than in the user's home, and is told it is cited.
export PARALLEL_HOME=$dir/parallel-home
mkdir -p "$PARALLEL_HOME" && touch "$PARALLEL_HOME/will-cite"

# Logs whose names sort otherwise than "log.json" does, a compressed one, one without any
# address (harvix-cli exits 1 for it) and addresses shared between them.
cd "$dir"
mkdir logs
for n in "" .1 .2 .10; do
    for i in $(seq 1 40); do
        echo "GET http://host$(( (i * ${#n} + 3) % 7 )).example/p$(( i % 9 ))$n x"
    done >"logs/access.log$n"
done
gzip -9 logs/access.log.2
echo "no address here" >logs/empty.log
expected=$(harvix-cli -c -n logs/*)
[ "$(wc -l <<<"$expected")" -gt 20 ] || fail "the logs hold too few addresses: $expected"

# Each recipe must be in the README exactly as run here.
recipe() {
    grep -qxF "    $1" "$readme" || fail "the README lacks the line: $1"
    bash -c "$1"
}

one_machine='parallel --plus "harvix-cli --json {} > out/{0#}.json || [ \$? -eq 1 ]" ::: logs/*'
merge='harvix-cli --merge -c -n out/*.json'
for round in 1 2; do
    recipe 'mkdir -p out && rm -f out/*.json'
    recipe "$one_machine"
    got=$(recipe "$merge")
    [ "$got" = "$expected" ] || fail "one machine, run $round: $got"
done
echo "one machine: the same answer twice"

# Two hosts on loopback addresses, each an sshd of its own on one private port.
mkdir -m 700 ssh
ssh-keygen -q -t ed25519 -N '' -f ssh/host_key
ssh-keygen -q -t ed25519 -N '' -f ssh/user_key
cp ssh/user_key.pub ssh/authorized_keys
mkdir -p /run/sshd # privilege separation, as the packaged service makes it
port=0
for try in 1 2 3 4 5 6 7 8; do
    candidate=$(( 20000 + RANDOM % 30000 ))
    started=()
    for host in 127.0.0.2 127.0.0.3; do
        cat >"ssh/sshd_$host" <<CONFIG
ListenAddress $host:$candidate
HostKey $dir/ssh/host_key
PidFile none
AuthorizedKeysFile $dir/ssh/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
MaxStartups 100
MaxSessions 100
SetEnv PATH=$(dirname "$cli"):/usr/local/bin:/usr/bin:/bin
CONFIG
        /usr/sbin/sshd -D -e -f "ssh/sshd_$host" 2>>"ssh/sshd_$host.log" &
        pids+=($!)
        started+=($!)
    done
    # Both listen, or the port was taken: then both go and another port is tried. A loaded
    # machine may take seconds to start them; two minutes stand for never.
    listening=0
    for _ in $(seq 1 1200); do
        listening=$(ss -Hltn "sport = :$candidate" 2>/dev/null | wc -l)
        [ "$listening" -ge 2 ] && break
        kill -0 "${started[0]}" 2>/dev/null && kill -0 "${started[1]}" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$listening" -ge 2 ]; then
        port=$candidate
        break
    fi
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
done
[ "$port" -ne 0 ] || { cat ssh/*.log; fail "no sshd could listen"; }
for name in host2:127.0.0.2 host3:127.0.0.3; do
    cat >>ssh/config <<CONFIG
Host ${name%%:*}
    HostName ${name#*:}
    Port $port
    User $(id -un)
    IdentityFile $dir/ssh/user_key
    IdentitiesOnly yes
    UserKnownHostsFile $dir/ssh/known_hosts
    StrictHostKeyChecking accept-new
    BatchMode yes
    LogLevel ERROR
CONFIG
done
export PARALLEL_SSH="ssh -F $dir/ssh/config"
for host in host2 host3; do
    [ "$($PARALLEL_SSH "$host" 'command -v harvix-cli')" = "$cli" ] ||
        fail "harvix-cli is not on the PATH of $host"
done

# What parallel has in the hosts' ~/.parallel/tmp (both hosts are this machine): its working
# folders (HOST-PID-N) and its cache of the processor count (sshlogin), which any run of
# parallel on the machine writes, another test's too.
kept() {
    for host in host2 host3; do
        $PARALLEL_SSH "$host" 'ls -A ~/.parallel/tmp 2>/dev/null' || true
    done | grep -vx sshlogin | sort -u || true
}
before=$(kept)
two_hosts='parallel --plus --sshlogin host2,host3 --workdir ... --transferfile {} --return out/{0#}.json --cleanup "mkdir -p out && harvix-cli --json {} > out/{0#}.json || [ \$? -eq 1 ]" ::: logs/*'
recipe 'mkdir -p out && rm -f out/*.json'
recipe "$two_hosts"
got=$(recipe "$merge")
[ "$got" = "$expected" ] || fail "two hosts: $got"
# Both hosts were logged into, and neither kept a log or an output.
for host in 127.0.0.2 127.0.0.3; do
    grep -q "Accepted publickey" "ssh/sshd_$host.log" || fail "no login to $host"
done
# What is new there and not another parallel's that still runs.
left=$(comm -13 <(echo "$before") <(kept) | while read -r folder; do
    pid=${folder%-*}
    kill -0 "${pid##*-}" 2>/dev/null || echo "$folder"
done)
[ -z "$left" ] || fail "the hosts kept: $left"
echo "two hosts: the same answer as one run"
