#!/usr/bin/env python3
"""A catalogue of two-line sets for the benchmarks: COUNT sets made from one
near-Earth set, each with its own catalogue number, node and mean anomaly
(and, unless --one-epoch, its own epoch a minute apart), written to standard
output with valid checksums.

    bench/make_catalogue.py 1000 > /tmp/catalogue.tle
    bench/make_catalogue.py 10000 --one-epoch > /tmp/one_epoch.tle
"""
import argparse

LINE1 = "1 {num:05d}U 98067A   {epoch:14.8f}  .00016717  00000-0  10270-3 0  999"
LINE2 = "2 {num:05d}  51.6416 {node:8.4f} 0006703 {argp:8.4f} {ma:8.4f} 15.49560830  200"


def checksum(line):
    return sum(int(c) if c.isdigit() else (1 if c == "-" else 0) for c in line) % 10


def with_checksum(line):
    return line + str(checksum(line))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("count", type=int)
    p.add_argument("--one-epoch", action="store_true", help="every set at the same epoch")
    a = p.parse_args()
    if not 1 <= a.count <= 99999:
        p.error("count: 1 to 99999 sets (five-digit catalogue numbers)")
    for k in range(a.count):
        epoch = 24001.5 + (0 if a.one_epoch else k / 1440.0)
        num = k + 1
        print(with_checksum(LINE1.format(num=num, epoch=epoch)))
        print(with_checksum(LINE2.format(num=num, node=(k * 360.0 / a.count + 0.0137 * k) % 360.0,
                                         argp=(130.5360 + 7.0 * k) % 360.0, ma=(325.0288 + 11.0 * k) % 360.0)))


if __name__ == "__main__":
    main()
