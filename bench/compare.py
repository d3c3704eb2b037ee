#!/usr/bin/env python3
"""Times harvix-cli against the standard tools for the same job on a large generated log.

Runs, in alternation and from the page cache:
  harvix     harvix-cli LOG
  grep|awk   LC_ALL=C grep -aoE 'http://[-$%&./0-9:=?A-Z_a-z|~]*' LOG | LC_ALL=C awk '!s[$0]++'
  rg|awk     rg -ao with the same pattern, into the same awk (skipped when rg is missing)
  wc -l      LC_ALL=C wc -l LOG: one pass at memory speed, the practical floor
  floor      bench_floor LOG: a wide scan counting "http://" on as many threads as harvix-cli
             uses (built with the benchmarks; skipped when it is missing)

and prints each one's median time (wall clock, and processor time of all its processes, which a
busy machine inflates less), the median of the per-round ratios of harvix to the others,
and the peak memory of each command (for a pipeline: of its largest process; needs GNU time,
/usr/bin/time, from Debian's "time" package).

The pipeline takes every address on a line and does not end lines at CR or text at NUL;
harvix takes the first address of each line and does both. The generated log has at most one
http:// address per line, LF line ends and no NUL, so there the two rules agree and the outputs
must be byte for byte identical: that is checked before timing.

    compare.py [--size 1G] [--distinct 100000] [--runs 11] [--cli PATH] [--log PATH]
               [--long-line]

--before PATH also times another harvix-cli (say, a build of the code before a change) in the
same rounds, and checks that its output is the same.

--instructions also counts, under callgrind (valgrind), the instructions a byte of the log of
each command that is a single program (harvix-cli, bench_floor, wc -l). Valgrind runs no
AVX-512 code: under it, harvix-cli takes its AVX2 kernel.

--long-line also runs harvix-cli on a log of the same size that is one line without any line
end, and prints its time and peak memory.

--compressed also times harvix-cli on the log compressed with gzip, xz and zstd (made once next
to the log, by the tools themselves) against the tool alone unpacking it to /dev/null, in
alternation, and prints the medians, the median ratio and peak memory; the outputs must equal
that of the plain log.

--counts also times harvix-cli -c -n against plain harvix-cli on the log, with peak memory (and,
with --before, against the other build's -c -n in the same rounds).

--modes also times harvix-cli --full-urls and harvix-cli --clean against plain harvix-cli on
the log, in alternation, with peak memory (their outputs differ from the plain one's on
purpose, so they are not compared).

--grep-modes also times harvix-cli -o (every address on a line) and -a (read past NUL bytes)
against plain harvix-cli; on the generated log (one address a line at most, no NUL) their
outputs must equal the plain one's, which is checked first.

--only-modes leaves out the standard tools (the first duel), for the mode duels alone.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PATTERN = "http://[-$%&./0-9:=?A-Z_a-z|~]*"


def run(command, stdout=subprocess.DEVNULL):
    """Runs a shell command; returns its wall-clock seconds and the processor seconds (user and
    system) of all its processes."""
    start = time.perf_counter()
    proc = subprocess.Popen(["bash", "-c", command], stdout=stdout,
                            env=dict(os.environ, LC_ALL="C"))
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.returncode = code = os.waitstatus_to_exitcode(status)
    if code not in (0, 1):  # 1: nothing found, as grep's
        sys.exit(f"compare.py: command failed ({code}): {command}")
    return elapsed, usage.ru_utime + usage.ru_stime


def peak_rss(command):
    """Peak RSS in MiB of the largest process of a command, by GNU time, or None without it.
    (Python's own accounting would count the Python image each child starts as.)"""
    gnu_time = "/usr/bin/time"
    if not os.access(gnu_time, os.X_OK):
        return None
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run([gnu_time, "-f", "%M", "-o", report.name, "bash", "-c", command],
                       stdout=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C"))
        return int(report.read().split()[-1]) / 1024


def quote(path):
    return "'" + path.replace("'", "'\\''") + "'"


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass


def make_long_line(path, size):
    """One line of `size` bytes: log-like text with addresses, and no line end anywhere."""
    block = (b'203.0.113.9 - - [01/Jan/2024:00:00:00 +0900] "GET /a HTTP/1.1" 200 512 '
             b'"http://first.example/only/this/one" "Mozilla/5.0 (X11; Linux)" | ') * 256
    with open(path, "wb") as f:
        left = size
        while left > 0:
            piece = block[:left]
            f.write(piece)
            left -= len(piece)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", default="1G")
    parser.add_argument("--distinct", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--cli", default=os.path.join(HERE, "..", "build-bench", "harvix-cli"))
    parser.add_argument("--log", help="log to use (default: generated under the temp folder)")
    parser.add_argument("--long-line", action="store_true")
    parser.add_argument("--compressed", action="store_true")
    parser.add_argument("--counts", action="store_true")
    parser.add_argument("--modes", action="store_true")
    parser.add_argument("--grep-modes", action="store_true")
    parser.add_argument("--only-modes", action="store_true")
    parser.add_argument("--before", help="another harvix-cli to time beside this one")
    parser.add_argument("--floor", default=os.path.join(HERE, "..", "build-bench", "bench",
                                                        "bench_floor"))
    parser.add_argument("--instructions", action="store_true")
    args = parser.parse_args()

    cli = os.path.abspath(args.cli)
    if not os.access(cli, os.X_OK):
        sys.exit(f"compare.py: no harvix-cli at {cli} (build it, or give --cli)")
    log = args.log or os.path.join(tempfile.gettempdir(),
                                   f"harvix-bench-{args.size}-{args.distinct}.log")
    if not os.path.exists(log):
        print(f"generating {log} ...", flush=True)
        subprocess.run([sys.executable, os.path.join(HERE, "genlog.py"), args.size,
                        str(args.distinct), log], check=True)

    commands = {
        "harvix": f"exec {quote(cli)} {quote(log)}",
    }
    if args.before:
        commands["before"] = f"exec {quote(os.path.abspath(args.before))} {quote(log)}"
    commands |= {
        "grep|awk": f"grep -aoE '{PATTERN}' {quote(log)} | awk '!s[$0]++'",
    }
    if args.only_modes:
        commands = {"harvix": commands["harvix"]}
    elif shutil.which("rg"):
        commands["rg|awk"] = f"rg -ao '{PATTERN}' {quote(log)} | awk '!s[$0]++'"
    if not args.only_modes:
        commands["wc -l"] = f"exec wc -l {quote(log)}"
        floor = os.path.abspath(args.floor)
        if os.access(floor, os.X_OK):
            commands["floor"] = f"exec {quote(floor)} {quote(log)}"

    print(f"log: {log} ({os.path.getsize(log) / (1 << 30):.2f} GiB)", flush=True)
    warm(log)

    # The rules agree on this log, so the outputs must be identical.
    outputs = {}
    for name in [n for n in commands if n not in ("wc -l", "floor")]:
        with tempfile.TemporaryFile() as out:
            run(commands[name], stdout=out)
            out.seek(0)
            outputs[name] = out.read()
    reference = outputs["harvix"]
    for name, output in outputs.items():
        if output != reference:
            sys.exit(f"compare.py: outputs differ: harvix vs {name}")
    lines = reference.count(b"\n")
    print(f"outputs agree: {lines} distinct addresses from " + ", ".join(outputs), flush=True)

    names = list(commands)
    if args.only_modes:
        names = []
    times = {name: [] for name in commands}
    cpu = {name: [] for name in commands}
    for round_ in range(args.runs if names else 0):
        for name in round_order(names, round_):
            seconds, processor = run(commands[name])
            times[name].append(seconds)
            cpu[name].append(processor)
        print(f"round {round_ + 1}/{args.runs}: "
              + "  ".join(f"{n} {times[n][-1]:.3f}s" for n in names), flush=True)

    peaks = {name: peak_rss(commands[name]) for name in names}
    if names:
        print_base(names, times, cpu, peaks)

    if args.grep_modes:
        duel("harvix-cli -o and -a against harvix-cli:",
             {"harvix": f"exec {quote(cli)} {quote(log)}",
              "harvix -o": f"exec {quote(cli)} -o {quote(log)}",
              "harvix -a": f"exec {quote(cli)} -a {quote(log)}"}, args.runs, reference,
             others_over_first=True)

    if args.instructions:
        print()
        size = os.path.getsize(log)
        for name in [n for n in names if n in ("harvix", "before", "wc -l", "floor")]:
            count = instructions(commands[name])
            print(f"instructions a byte, {name:<9} {count / size:.3f} ({count:,})", flush=True)

    if args.compressed:
        compressed(cli, log, max(3, args.runs // 2), reference)

    if args.counts:
        counts = {"harvix -c -n": f"exec {quote(cli)} -c -n {quote(log)}",
                  "harvix": f"exec {quote(cli)} {quote(log)}"}
        if args.before:
            counts["before -c -n"] = f"exec {quote(os.path.abspath(args.before))} -c -n {quote(log)}"
        duel("harvix-cli -c -n against harvix-cli:", counts, args.runs)

    if args.modes:
        duel("harvix-cli --full-urls and --clean against harvix-cli:",
             {"harvix": f"exec {quote(cli)} {quote(log)}",
              "harvix --full-urls": f"exec {quote(cli)} --full-urls {quote(log)}",
              "harvix --clean": f"exec {quote(cli)} --clean {quote(log)}"}, args.runs,
             others_over_first=True)

    if args.long_line:
        long_log = os.path.join(tempfile.gettempdir(), f"harvix-bench-{args.size}-oneline.log")
        if not os.path.exists(long_log):
            make_long_line(long_log, os.path.getsize(log))
        warm(long_log)
        command = f"exec {quote(cli)} {quote(long_log)}"
        with tempfile.TemporaryFile() as out:
            seconds, _ = run(command, stdout=out)
            out.seek(0)
            found = out.read()
        peak = peak_rss(command)
        peak = f"{peak:.1f} MiB" if peak is not None else "n/a"
        print()
        print(f"one line of {os.path.getsize(long_log) / (1 << 30):.2f} GiB without a line end: "
              f"{seconds:.3f}s, peak RSS {peak}, printed {found!r}")


def round_order(names, round_):
    """The order of a round: rotated each round, and every other round reversed, so that each
    command follows each of its neighbours as often as it precedes it. A program that runs right
    after another of its kind finds the memory that one just gave back, which on a virtual
    machine can be much cheaper to take again than memory the host has reclaimed: with rotation
    alone, another build listed right after harvix always ran right after it, and two builds of
    the same code differed by 5 %."""
    order = names[round_ % len(names):] + names[:round_ % len(names)]
    return order[::-1] if round_ % 2 else order


def print_base(names, times, cpu, peaks):
    print()
    print(f"{'command':<10} {'median':>9} {'min':>9} {'max':>9} {'cpu median':>11} "
          f"{'peak RSS':>12}")
    for name in names:
        t = times[name]
        peak = f"{peaks[name]:.1f} MiB" if peaks[name] is not None else "n/a"
        print(f"{name:<10} {statistics.median(t):>8.3f}s {min(t):>8.3f}s {max(t):>8.3f}s "
              f"{statistics.median(cpu[name]):>10.3f}s {peak:>12}")
    print()
    for name in names[1:]:
        ratios = [h / o for h, o in zip(times["harvix"], times[name])]
        cpu_ratios = [h / o for h, o in zip(cpu["harvix"], cpu[name])]
        print(f"harvix / {name:<9} median ratio {statistics.median(ratios):.3f} "
              f"(processor time: {statistics.median(cpu_ratios):.3f})")


def instructions(command):
    """The instructions a command executes, counted by callgrind."""
    program = command.removeprefix("exec ")
    report = subprocess.run(["bash", "-c", "exec valgrind --tool=callgrind "
                             "--callgrind-out-file=/dev/null " + program],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            env=dict(os.environ, LC_ALL="C"))
    for line in report.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split()[-1])
    sys.exit(f"compare.py: callgrind gave no count for: {command}")


def duel(title, commands, runs, reference=None, others_over_first=False):
    """Times two or more commands in alternation; the first against each of the others (or,
    with others_over_first, each of the others against the first)."""
    if reference is not None:
        for name, command in commands.items():
            if not name.startswith("harvix"):
                continue
            with tempfile.TemporaryFile() as out:
                run(command, stdout=out)
                out.seek(0)
                if out.read() != reference:
                    sys.exit(f"compare.py: outputs differ: {name}")
    names = list(commands)
    times = {name: [] for name in names}
    cpu = {name: [] for name in names}
    for round_ in range(runs):
        for name in round_order(names, round_):
            seconds, processor = run(commands[name])
            times[name].append(seconds)
            cpu[name].append(processor)
    print()
    print(title)
    for name in names:
        peak = peak_rss(commands[name])
        peak = f"{peak:.1f} MiB" if peak is not None else "n/a"
        print(f"  {name:<22} median {statistics.median(times[name]):7.3f}s  "
              f"cpu {statistics.median(cpu[name]):7.3f}s  peak {peak}")
    first = names[0]
    for name in names[1:]:
        top, bottom = (name, first) if others_over_first else (first, name)
        ratios = [a / b for a, b in zip(times[top], times[bottom])]
        cpu_ratios = [a / b for a, b in zip(cpu[top], cpu[bottom])]
        print(f"  {top} / {bottom}: median ratio {statistics.median(ratios):.3f} "
              f"(processor time: {statistics.median(cpu_ratios):.3f})")


def compressed(cli, log, runs, reference):
    tools = [("gzip", ".gz", ["gzip", "-6", "-c"]), ("xz", ".xz", ["xz", "-1", "-T2", "-c"]),
             ("zstd", ".zst", ["zstd", "-3", "-T2", "-q", "-c"])]
    for name, suffix, pack in tools:
        if not shutil.which(name):
            print(f"\n{name}: not installed, skipped")
            continue
        packed = log + suffix
        if not os.path.exists(packed):
            print(f"packing {packed} ...", flush=True)
            with open(packed, "wb") as out:
                subprocess.run(pack + [log], stdout=out, check=True)
        warm(packed)
        size = os.path.getsize(packed) / (1 << 20)
        duel(f"{name} ({size:.0f} MiB):",
             {f"harvix {suffix}": f"exec {quote(cli)} {quote(packed)}",
              f"{name} -dc >/dev/null": f"exec {name} -dc {quote(packed)}"},
             runs, reference)


if __name__ == "__main__":
    main()
