#!/usr/bin/env bash
# Builds the Debian package of a build folder, installs it on this machine with apt-get, runs
# the installed programs, checks the package with lintian and removes it again.
#   deb_package.sh BUILD_DIR SOURCE_DIR
# Exit 77 (a skip for CTest) where it must not or cannot run: not root, tools missing, or a
# harvix package that this test did not install is on the machine (it would be replaced).
# The package is removed on every exit, and a run that was killed before it could remove it
# is cleaned up by the next one.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

skip() {
    echo "skipped: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in cpack dpkg-deb dpkg-shlibdeps file apt-get lintian flock; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# One run at a time on this machine, whichever build folder it comes from.
exec 9>/tmp/harvix-package-test.lock
flock -w 600 9

marker=/var/lib/harvix-package-test.installed
installed() { dpkg-query -W -f='${Status}' harvix 2>/dev/null | grep -q "ok installed"; }
remove() {
    apt-get purge -y -qq -o DPkg::Lock::Timeout=300 harvix >/dev/null
    rm -f "$marker"
}
if [ -e "$marker" ]; then
    echo "removing the package a killed run left installed"
    remove
fi
installed && skip "a harvix package is installed on this machine; this test would replace it"

out=$build/package-test
rm -rf "$out"
mkdir -p "$out"
cd "$out"
# The package is made as the README makes it, from an optimised build with Debian's hardening
# flags, whatever kind of build runs this test; the folder is kept, so later runs build little.
release=$build/package-build
cmake -S "$source" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARVIX_BUILD_TESTS=OFF \
    >build.log 2>&1 && cmake --build "$release" >>build.log 2>&1 || {
    cat build.log
    exit 1
}
grep -q "^HARVIX_HARDENING:BOOL=ON" "$release/CMakeCache.txt" || {
    echo "FAILED: the package build is not hardened"
    exit 1
}
cpack -G DEB --config "$release/CPackConfig.cmake" -B "$out" >cpack.log 2>&1 || {
    cat cpack.log
    exit 1
}
debs=(harvix_*.deb)
[ "${#debs[@]}" -eq 1 ] || { echo "expected one package, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}

cleanup() {
    local status=$?
    if installed || [ -e "$marker" ]; then remove || status=1; fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
touch "$marker"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "./$deb" >apt.log 2>&1 || {
    cat apt.log
    exit 1
}

fail() {
    echo "FAILED: $*"
    exit 1
}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
for program in harvix harvix-cli; do
    [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
    first=$(/usr/bin/"$program" --version | head -n 1)
    [ "$first" = "$program (Harvix) $version" ] || fail "/usr/bin/$program --version: $first"
done
sample=/usr/share/doc/harvix/examples/sample.log
[ -e "$sample" ] || sample=$source/data/sample.log
expected=$("$build/harvix-cli" "$source/data/sample.log")
got=$(/usr/bin/harvix-cli "$sample")
[ -n "$got" ] && [ "$got" = "$expected" ] || fail "installed harvix-cli printed: $got"
# What the package holds (a machine may be set to leave documentation out when installing).
contents=$(dpkg-deb -c "$deb")
for file in usr/share/man/man1/harvix.1.gz usr/share/man/man1/harvix-cli.1.gz \
    usr/share/doc/harvix/copyright usr/share/doc/harvix/changelog.Debian.gz \
    usr/share/bash-completion/completions/harvix-cli usr/share/zsh/vendor-completions/_harvix-cli \
    usr/share/fish/vendor_completions.d/harvix-cli.fish; do
    grep -q " ./$file\$" <<<"$contents" || fail "the package lacks /$file"
done

# Installed, Harvix opens logs but does not become the opener of every text file.
if command -v xdg-mime >/dev/null; then
    plain=$(xdg-mime query default text/plain 2>/dev/null || true)
    [[ $plain != *io.github.harvix.Harvix* ]] || fail "Harvix became the opener of text/plain"
fi

# The description names every output style the programs write.
description=$(dpkg-deb -f "$deb" Description)
for style in "Internet shortcut files (.url)" "appended to a text file" \
    "desktop link files (.desktop)" "bookmark file (HTML)" "JSON" "CSV"; do
    grep -qF "$style" <<<"$description" || fail "the description does not name $style"
done

# Errors fail the test, and so does any tag of a missing hardening flag (those are only
# information, shown with --display-info); what remains is printed for the log.
status=0
lintian --display-info --tag-display-limit 0 --fail-on error "$deb" >lintian.log 2>&1 ||
    status=$?
grep -v "^running with root" lintian.log || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
! grep -q "hardening-no-" lintian.log || fail "lintian finds a hardening flag missing"

remove
installed && fail "the package is still installed after removal"
[ ! -e /usr/bin/harvix ] && [ ! -e /usr/bin/harvix-cli ] || fail "files left after removal"
echo "installed, ran and removed $deb"
