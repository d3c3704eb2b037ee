#!/usr/bin/env python3
"""Times saving: harvix-cli writing shortcut files and appending to a text file.

  shortcuts  harvix-cli --shortcuts DIR LOG: one "URL n.url" per distinct address into an empty
             folder, against an awk one-liner that writes the same bytes into the same names
             (with one sync of the file system at the end, as harvix; but awk would replace
             files and follow links)
  append     harvix-cli --append FILE LOG onto a text file of as many lines, once with CR LF
             line ends (the new lines are appended in place) and once with LF (the text is
             converted and copied back into the same file)

Each run starts from a fresh folder or a fresh copy of the target, after a sync of the file
system; harvix and awk take turns at going first. The median of --runs is printed. The shortcut files are checked byte for byte against awk's.

    save.py [--count 100000] [--runs 3] [--cli PATH] [--dir PATH]

--dir is where the files go (default: the temp folder); put it on the disk you care about.
"""

import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

AWK = (r"""awk -v dir="$1" '{ f = dir "/URL " NR ".url"; """
       r"""printf "[InternetShortcut]\r\nURL=%s\r\n", $0 > f; close(f) }' "$2" """)


def timed(args):
    start = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cli", default="build-bench/harvix-cli")
    parser.add_argument("--dir", default=tempfile.gettempdir())
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="harvix-save-", dir=options.dir)
    try:
        log = os.path.join(work, "addresses.log")
        with open(log, "w") as out:
            for i in range(options.count):
                out.write(f"http://www.site{i % 9973}.example.com/news/item-{i}.html?n={i}\n")

        results = {}
        for run in range(options.runs):
            # In turn, and each from a settled file system: the files and folders of the
            # round before are gone and on the disk first, so that neither pays for the other.
            for name in ("harvix", "awk") if run % 2 == 0 else ("awk", "harvix"):
                folder = os.path.join(work, f"{name}-{run}")
                os.mkdir(folder)
                subprocess.run(["sync", "-f", folder], check=True)
                if name == "harvix":
                    seconds = timed([options.cli, "--shortcuts", folder, log])
                else:
                    seconds = timed(["bash", "-c", AWK + "; sync -f \"$1\"", "awk", folder, log])
                results.setdefault(f"shortcuts, {name}", []).append(seconds)
            if run == 0:
                names = sorted(os.listdir(os.path.join(work, "harvix-0")))
                if len(names) != options.count or filecmp.cmpfiles(
                        os.path.join(work, "harvix-0"), os.path.join(work, "awk-0"), names,
                        shallow=False)[1:] != ([], []):
                    sys.exit("save.py: harvix's files differ from awk's")
            for name in ("harvix", "awk"):
                shutil.rmtree(os.path.join(work, f"{name}-{run}"))

            for ends in ("CR LF", "LF"):
                target = os.path.join(work, "target.txt")
                with open(target, "w", newline="") as out:
                    line = "old line\r\n" if ends == "CR LF" else "old line\n"
                    out.write(line * options.count)
                results.setdefault(f"append onto {ends}", []).append(
                    timed([options.cli, "--append", target, log]))

        print(f"{options.count} addresses, median of {options.runs} runs, in {options.dir}")
        for name, times in results.items():
            print(f"  {name:20} {statistics.median(times):7.2f} s")
        ratios = [a / b for a, b in zip(results["shortcuts, harvix"], results["shortcuts, awk"])]
        print(f"  shortcuts, harvix / awk: median ratio {statistics.median(ratios):.3f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
