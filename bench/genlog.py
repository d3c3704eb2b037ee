#!/usr/bin/env python3
"""Writes a deterministic web-server log for the benchmarks.

Lines are in the combined log format. About half carry an "http://" referrer, some an
"https://" referrer and the rest none ("-"). Every line holds at most one "http://" address and
ends with LF, and there are no CR or NUL bytes, so `grep -o` finds exactly what harvix finds.

The first DISTINCT "http://" referrers are all different; later ones repeat them at random, so
a log large enough holds exactly DISTINCT different addresses (a warning says when it is too
small for that). The same arguments always give the same bytes.

    genlog.py SIZE DISTINCT [OUTPUT] [--seed N]

SIZE takes a K, M or G suffix (powers of 1024); the file ends at the last whole line that fits.
Without OUTPUT the log goes to standard output.
"""

import argparse
import random
import sys

UNITS = {"": 1, "K": 1 << 10, "M": 1 << 20, "G": 1 << 30}

WORDS = ["news", "blog", "shop", "forum", "wiki", "docs", "search", "mail", "cdn", "static",
         "video", "maps", "photos", "music", "games", "travel", "sport", "tech", "jobs", "food"]
TLDS = ["com", "net", "org", "co.jp", "ne.jp", "de", "fr", "io", "info", "example"]
PAGES = ["index.html", "article.php", "view", "item", "page.asp", "list.cgi", "detail", "~user/"]
AGENTS = [
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 "
    "(KHTML, like Gecko) Version/17.1 Mobile/15E148 Safari/604.1",
    "Mozilla/5.0 (compatible; Googlebot/2.1; +https://www.google.com/bot.html)",
    "curl/8.5.0",
    "Wget/1.21.4",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
    "-",
]
METHODS = ["GET"] * 8 + ["POST", "HEAD"]
STATUSES = ["200"] * 12 + ["304", "404", "301", "500"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def parse_size(text):
    text = text.strip().upper().rstrip("B").rstrip("I")
    unit = text[-1] if text and text[-1] in UNITS else ""
    number = text[: len(text) - len(unit)]
    return int(float(number) * UNITS[unit])


def address(index, rng):
    """The index-th distinct address: unique by construction, of varying length."""
    host = f"{rng.choice(['www.', '', 'm.', 'blog.'])}{rng.choice(WORDS)}{index % 9973}." \
           f"{rng.choice(TLDS)}"
    depth = rng.randrange(0, 4)
    path = "/".join(rng.choice(WORDS) for _ in range(depth))
    tail = f"{path}/{rng.choice(PAGES)}" if path else rng.choice(PAGES)
    query = ""
    if rng.random() < 0.5:
        query = f"?id={index}&q={rng.choice(WORDS)}%20{rng.randrange(1000)}"
    else:
        tail = f"{tail}-{index}" if not tail.endswith("/") else f"{tail}{index}"
    return f"http://{host}/{tail}{query}"


def request_pool(rng):
    pool = []
    for _ in range(4000):
        depth = rng.randrange(1, 4)
        path = "/" + "/".join(rng.choice(WORDS) for _ in range(depth))
        if rng.random() < 0.3:
            path += f"?page={rng.randrange(100)}"
        pool.append(f'"{rng.choice(METHODS)} {path} HTTP/1.1" {rng.choice(STATUSES)} '
                    f"{rng.randrange(200, 90000)}")
    return pool


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("size", help="approximate size, e.g. 1G or 300M")
    parser.add_argument("distinct", type=int, help="number of distinct http:// addresses")
    parser.add_argument("output", nargs="?", help="file to write (default: standard output)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    limit = parse_size(args.size)
    rng = random.Random(args.seed)
    requests = request_pool(rng)
    hosts = [f"{rng.randrange(1, 224)}.{rng.randrange(256)}.{rng.randrange(256)}."
             f"{rng.randrange(1, 255)}" for _ in range(5000)]
    https = [address(i, rng).replace("http://", "https://", 1) for i in range(2000)]
    agents = [f'"{agent}"' for agent in AGENTS]

    addresses = []  # built as first used, so a small log does not pay for a large pool
    out = open(args.output, "wb") if args.output else sys.stdout.buffer
    written = 0
    http_lines = 0
    batch = []
    batch_bytes = 0
    second = 0
    rand = rng.random
    randrange = rng.randrange
    while True:
        second += randrange(0, 3)
        day, rest = divmod(second, 86400)
        stamp = (f"[{day % 28 + 1:02d}/{MONTHS[(day // 28) % 12]}/2024:"
                 f"{rest // 3600:02d}:{rest // 60 % 60:02d}:{rest % 60:02d} +0900]")
        roll = rand()
        is_http = roll < 0.5
        if is_http:
            if http_lines < args.distinct:
                addresses.append(address(http_lines, rng))
                referrer = addresses[http_lines]
            else:
                referrer = addresses[randrange(args.distinct)]
        elif roll < 0.65:
            referrer = https[randrange(len(https))]
        else:
            referrer = "-"
        line = (f"{hosts[randrange(5000)]} - - {stamp} {requests[randrange(4000)]} "
                f'"{referrer}" {agents[randrange(len(agents))]}\n').encode("ascii")
        if written + batch_bytes + len(line) > limit:
            break
        http_lines += is_http
        batch.append(line)
        batch_bytes += len(line)
        if batch_bytes >= 1 << 20:
            out.write(b"".join(batch))
            written += batch_bytes
            batch.clear()
            batch_bytes = 0
    out.write(b"".join(batch))
    written += batch_bytes
    out.flush()
    if out is not sys.stdout.buffer:
        out.close()
    if http_lines < args.distinct:
        print(f"genlog.py: warning: only {http_lines} of {args.distinct} distinct addresses fit "
              f"in {written} bytes", file=sys.stderr)


if __name__ == "__main__":
    main()
