#!/usr/bin/env python3
"""harvix-cli -F: how soon an appended address shows, and the processor time of a quiet log.

Appends one line with a new address at a time to a followed log and waits for the address on
harvix-cli's output; then leaves the log alone and reads the process's processor time.

    follow.py [--cli build-bench/harvix-cli] [--appends 50] [--quiet 10]
"""

import argparse
import os
import select
import statistics
import subprocess
import tempfile
import time


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default="build-bench/harvix-cli")
    parser.add_argument("--appends", type=int, default=50)
    parser.add_argument("--quiet", type=float, default=10)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "access.log")
        with open(log, "w") as f:
            f.write("GET http://start/ x\n")
        process = subprocess.Popen([args.cli, "-F", log], stdout=subprocess.PIPE)
        out = process.stdout.fileno()
        pending = b""

        def wait_for(text):
            nonlocal pending
            while text not in pending:
                ready, _, _ = select.select([out], [], [], 10)
                if not ready:
                    raise SystemExit("no output within 10 s")
                pending += os.read(out, 65536)
            pending = pending.split(text, 1)[1]

        wait_for(b"http://start/\n")
        delays = []
        for i in range(args.appends):
            with open(log, "a") as f:
                address = f"http://appended/{i}"
                start = time.perf_counter()
                f.write(f"GET {address} HTTP/1.1\n")
            wait_for(address.encode() + b"\n")
            delays.append(time.perf_counter() - start)
            time.sleep(0.02)
        before = cpu_seconds(process.pid)
        time.sleep(args.quiet)
        quiet = cpu_seconds(process.pid) - before
        process.terminate()
        status = process.wait()
    print(f"appended address shown after: median {statistics.median(delays) * 1000:.2f} ms, "
          f"max {max(delays) * 1000:.2f} ms ({args.appends} appends)")
    print(f"processor time while quiet for {args.quiet:.0f} s: {quiet:.2f} s; "
          f"exit status after SIGTERM: {status}")


if __name__ == "__main__":
    main()
