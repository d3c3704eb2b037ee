#!/usr/bin/env python3
"""harvix-cli --merge of 100 --json outputs holding 1,000,000 distinct addresses in total.

Each output holds 10,000 addresses of its own and 2,000 seen in earlier outputs, as partial
runs over a set of logs would. Prints the median wall-clock time of `--merge -c -n` (and of
`--merge --json`) and the peak memory, with the processor time (user + system) beside it, which
says more on a busy machine. Given --cli more than once, the builds run in alternation, the
order rotating each round, so that a change in the machine's load falls on all of them alike.

    merge.py [--cli build-bench/harvix-cli]... [--outputs 100] [--distinct 1000000] [--runs 5]
"""

import argparse
import os
import random
import statistics
import subprocess
import tempfile
import time


def write_outputs(folder, outputs, distinct):
    per = distinct // outputs
    random.seed(7)
    paths = []
    for i in range(outputs):
        path = os.path.join(folder, f"part{i:03}.json")
        paths.append(path)
        if os.path.exists(path):
            continue
        lines = []
        for j in range(per):
            n = i * per + j
            lines.append(f'{{"url":"http://host{n % 977}.example/path/{n}/index.html?q={n * 7}",'
                         f'"count":{1 + n % 5},"file":"logs/access.log.{i}","line":{j * 3 + 1}}}\n')
        for j in range(per // 5 if i else 0):
            n = random.randrange(i * per)
            lines.append(f'{{"url":"http://host{n % 977}.example/path/{n}/index.html?q={n * 7}",'
                         f'"count":2,"file":"logs/access.log.{i}","line":{j * 3 + 2}}}\n')
        with open(path + ".part", "w") as f:
            f.writelines(lines)
        os.rename(path + ".part", path)
    return paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", action="append")
    parser.add_argument("--outputs", type=int, default=100)
    parser.add_argument("--distinct", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    folder = os.path.join(tempfile.gettempdir(), f"harvix-merge-{args.outputs}-{args.distinct}")
    os.makedirs(folder, exist_ok=True)
    paths = write_outputs(folder, args.outputs, args.distinct)
    size = sum(os.path.getsize(p) for p in paths)
    print(f"{len(paths)} outputs, {size / 2**20:.0f} MiB")
    clis = args.cli or ["build-bench/harvix-cli"]
    for options in (["-c", "-n"], ["--json"]):
        commands = [[cli, "--merge", *options, *paths] for cli in clis]
        lines = [subprocess.run(c, stdout=subprocess.PIPE, check=True).stdout.count(b"\n")
                 for c in commands]
        walls = [[] for _ in clis]
        cpus = [[] for _ in clis]
        for run in range(args.runs):
            for k in range(len(clis)):
                i = (run + k) % len(clis)
                start = time.perf_counter()
                child = subprocess.Popen(commands[i], stdout=subprocess.DEVNULL)
                _, status, usage = os.wait4(child.pid, 0)
                walls[i].append(time.perf_counter() - start)
                cpus[i].append(usage.ru_utime + usage.ru_stime)
                if status != 0:
                    raise SystemExit(f"{commands[i][0]} failed")
        for i, cli in enumerate(clis):
            peak = subprocess.run(["/usr/bin/time", "-f", "%M", *commands[i]],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  check=True).stderr.split()[-1]
            print(f"{cli}: --merge {' '.join(options)}: {lines[i]} addresses, median "
                  f"{statistics.median(walls[i]):.3f} s (processor {statistics.median(cpus[i]):.3f} s), "
                  f"peak {int(peak) / 1024:.0f} MiB")


if __name__ == "__main__":
    main()
