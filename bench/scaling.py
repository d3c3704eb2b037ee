#!/usr/bin/env python3
"""Times harvix-cli on two processors against four, and xz of many blocks against xz -T2.

  two        taskset -c 0,1 harvix-cli LOG
  four       taskset -c 0-3 harvix-cli LOG
  --before   the same two for another build (say, the code before a change), in the same rounds
  --xz       harvix-cli LOG.xz against `xz -T2 -dc LOG.xz` alone, both on processors 0 and 1
             (LOG.xz made once next to the log by `xz -1 -T2`, which writes a block every 3 MiB),
             and beside them bench_xzfloor (--xz-floor), harvix's own unpacking of the blocks
             without a scan, where it is built

The commands run in alternation (the order rotates each round), from the page cache; the
outputs of every harvix-cli are checked to be byte for byte the same first. It prints each
one's median wall-clock and processor time, peak memory (GNU time), and the medians of the
per-round ratios: four / two of each build, and each build against the other.

    scaling.py [--size 1G] [--distinct 2880000] [--log PATH] [--runs 7] [--cli PATH]
               [--before PATH] [--xz] [--xz-floor PATH] [--cpus-two 0,1] [--cpus-four 0-3]

Run it under the team's benchmark lock: `flock /tmp/harvix-bench.lock bench/scaling.py ...`.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from compare import peak_rss, quote, run, warm  # noqa: E402


def rounds(commands, runs):
    times = {name: [] for name in commands}
    cpu = {name: [] for name in commands}
    names = list(commands)
    for round_ in range(runs):
        for name in names[round_ % len(names):] + names[:round_ % len(names)]:
            seconds, processor = run(commands[name])
            times[name].append(seconds)
            cpu[name].append(processor)
    for name in names:
        peak = peak_rss(commands[name])
        peak = f"{peak:.1f} MiB" if peak is not None else "n/a"
        print(f"  {name:<26} median {statistics.median(times[name]):7.3f}s  "
              f"cpu {statistics.median(cpu[name]):7.3f}s  peak {peak}", flush=True)
    return times, cpu


def ratio(times, cpu, top, bottom):
    wall = statistics.median(a / b for a, b in zip(times[top], times[bottom]))
    proc = statistics.median(a / b for a, b in zip(cpu[top], cpu[bottom]))
    print(f"  {top} / {bottom}: median ratio {wall:.3f} (processor time {proc:.3f})")


def same_output(commands):
    reference = None
    for name, command in commands.items():
        if not name.startswith("harvix"):
            continue
        with tempfile.TemporaryFile() as out:
            run(command, stdout=out)
            out.seek(0)
            got = out.read()
        if reference is None:
            reference = got
        elif got != reference:
            sys.exit(f"scaling.py: outputs differ: {name}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", default="1G")
    parser.add_argument("--distinct", type=int, default=2880000)
    parser.add_argument("--log", help="log to use (default: generated under the temp folder)")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--cli", default=os.path.join(HERE, "..", "build-bench", "harvix-cli"))
    parser.add_argument("--before", help="another harvix-cli to time beside this one")
    parser.add_argument("--xz", action="store_true")
    parser.add_argument("--cpus-two", default="0,1")
    parser.add_argument("--cpus-four", default="0-3")
    parser.add_argument("--xz-floor", default=os.path.join(HERE, "..", "build-bench", "bench",
                                                           "bench_xzfloor"))
    options = parser.parse_args()

    log = options.log
    if log is None:
        log = os.path.join(tempfile.gettempdir(),
                           f"harvix-bench-{options.size}-{options.distinct}.log")
        if not os.path.exists(log):
            subprocess.run([sys.executable, os.path.join(HERE, "genlog.py"), options.size,
                            str(options.distinct), log], check=True)
    warm(log)
    builds = {"harvix": options.cli}
    if options.before:
        builds["harvix before"] = options.before

    two, four = quote(options.cpus_two), quote(options.cpus_four)
    commands = {}
    for name, cli in builds.items():
        commands[f"{name} on two"] = f"exec taskset -c {two} {quote(cli)} {quote(log)}"
        commands[f"{name} on four"] = f"exec taskset -c {four} {quote(cli)} {quote(log)}"
    same_output(commands)
    print(f"{log}, {options.runs} rounds")
    times, cpu = rounds(commands, options.runs)
    for name in builds:
        ratio(times, cpu, f"{name} on four", f"{name} on two")
    if options.before:
        for cpus in ("two", "four"):
            ratio(times, cpu, f"harvix on {cpus}", f"harvix before on {cpus}")

    if options.xz:
        packed = log + ".xz"
        if not os.path.exists(packed):
            print(f"packing {packed} ...", flush=True)
            with open(packed, "wb") as out:
                subprocess.run(["xz", "-1", "-T2", "-c", log], stdout=out, check=True)
        warm(packed)
        commands = {f"{name} .xz": f"exec taskset -c {two} {quote(cli)} {quote(packed)}"
                    for name, cli in builds.items()}
        same_output(dict(commands, **{"harvix plain": f"exec {quote(options.cli)} {quote(log)}"}))
        if os.access(options.xz_floor, os.X_OK):
            commands["unpacking alone"] = (f"exec taskset -c {two} {quote(options.xz_floor)} "
                                           f"{quote(packed)}")
        commands["xz -T2 -dc"] = f"exec taskset -c {two} xz -T2 -dc {quote(packed)}"
        print(f"\n{packed}, {options.runs} rounds, on processors {options.cpus_two}")
        times, cpu = rounds(commands, options.runs)
        for name in builds:
            ratio(times, cpu, f"{name} .xz", "xz -T2 -dc")
        if "unpacking alone" in commands:
            ratio(times, cpu, "unpacking alone", "xz -T2 -dc")
            ratio(times, cpu, "harvix .xz", "unpacking alone")
        if options.before:
            ratio(times, cpu, "harvix .xz", "harvix before .xz")


if __name__ == "__main__":
    main()
