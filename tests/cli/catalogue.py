#!/usr/bin/env python3
"""The command line on catalogues with failed objects (catalogue.cases).

    catalogue.py --program SATASTRO case NAME   the exit status, standard output
                                                and standard error of a case
    catalogue.py --program - names              the names of the cases
    catalogue.py --program SATASTRO update      rewrites their expected files

A failed object (a bad set, an orbit SGP4 cannot give) is one line on
standard error; the others' output is complete; the exit status is 3 when
some failed, 2 when none could be read.
"""
import argparse
import os
import subprocess
import sys

import run as cli

HERE = cli.HERE
# The cases see no cached Earth orientation or leap seconds (run.py's empty data directory).
os.environ["SATASTRO_DATA_DIR"] = cli.ENV["SATASTRO_DATA_DIR"]


def sgp4_dir():
    """The directory of python3-sgp4's data files, or None."""
    p = subprocess.run(["/usr/bin/python3", "-c", "import sgp4,os;print(os.path.dirname(sgp4.__file__))"],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    d = p.stdout.strip()
    return d if p.returncode == 0 and os.path.exists(os.path.join(d, "SGP4-VER.TLE")) else None


def arguments(args):
    if "$SGP4/" not in args:
        return args
    d = sgp4_dir()
    if d is None:
        return None
    return args.replace("$SGP4/", d + "/")


def paths(name):
    return os.path.join(HERE, "expected", name + ".txt"), os.path.join(HERE, "expected", name + ".err")


def case(program, name):
    status, args = cli.table("catalogue.cases")[name]
    args = arguments(args)
    if args is None:
        print(f"{name}: python3-sgp4's data files are not installed: skipped")
        sys.exit(77)
    rc, out, err = cli.run(program, args)
    out_path, err_path = paths(name)
    # The messages name the file as given: the installed data's directory
    # stands as $SGP4 in the expected text.
    d = sgp4_dir()
    if d:
        err = err.replace(d.encode() + b"/", b"$SGP4/")
    if rc != int(status):
        cli.fail(f"{name}: exit status {rc}, expected {status}; stderr: {err.decode(errors='replace')}")
    if out != open(out_path, "rb").read():
        sys.stdout.write(out.decode(errors="replace"))
        cli.fail(f"{name}: standard output differs from {out_path}")
    if err != open(err_path, "rb").read():
        cli.fail(f"{name}: standard error\n{err.decode(errors='replace')}differs from {err_path}")
    cli.check_no_nan(name, out)
    failed = err.count(b"\n")
    print(f"{name}: exit {rc}, {len(out)} bytes, {failed} failed objects named")


def check_frames(program):
    """tle --frame terrestrial against python3-sgp4's TEME state turned by
    the 1982 mean sidereal time (x_terrestrial = R3(GMST) x_TEME), the
    velocity relative to the rotating Earth."""
    try:
        import math
        from sgp4.api import Satrec, jday
    except ImportError:
        print("python3-sgp4 is not installed: skipped")
        sys.exit(77)
    import json
    rc, out, err = cli.run(program, "tle data/named.tle --at 2006-06-25T00:00:00Z --frame terrestrial --format json "
                                    "--digits 17")
    if rc != 0:
        cli.fail(f"exit {rc}: {err!r}")
    text = open(os.path.join(HERE, "data", "named.tle")).read().splitlines()
    ones = [l for l in text if l.startswith("1 ")]
    twos = [l for l in text if l.startswith("2 ")]
    jd, fr = jday(2006, 6, 25, 0, 0, 0)
    worst_r = worst_v = 0.0
    for l1, l2, line in zip(ones, twos, out.decode().splitlines()):
        o = json.loads(line)
        e, r, v = Satrec.twoline2rv(l1, l2).sgp4(jd, fr)
        t = (jd - 2451545.0 + fr) / 36525.0
        g = 67310.54841 + (876600 * 3600 + 8640184.812866) * t + 0.093104 * t * t - 6.2e-6 * t ** 3
        g = math.radians((g % 86400) / 240.0)
        c, s = math.cos(g), math.sin(g)
        rt = [c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2]]
        w = 7.292115146706979e-5
        vt = [c * v[0] + s * v[1] + w * rt[1], -s * v[0] + c * v[1] - w * rt[0], v[2]]
        got_r = [o["x_km"], o["y_km"], o["z_km"]]
        got_v = [o["vx_km_s"], o["vy_km_s"], o["vz_km_s"]]
        worst_r = max(worst_r, max(abs(a - b) for a, b in zip(rt, got_r)))
        worst_v = max(worst_v, max(abs(a - b) for a, b in zip(vt, got_v)))
    if worst_r > 1e-6 or worst_v > 1e-9:
        cli.fail(f"terrestrial states differ by {worst_r} km, {worst_v} km/s")
    print(f"terrestrial states within {worst_r:.1e} km and {worst_v:.1e} km/s of python3-sgp4 turned by GMST")


def check_guide(program):
    """The command-line example of docs/guide/catalogues.md: each "$ satastro"
    line run here, its standard output then standard error the lines after
    it, "$ echo $?" and the exit status."""
    import shlex
    page = open(os.path.join(HERE, "..", "..", "docs", "guide", "catalogues.md"), encoding="utf-8").read()
    blocks = [b.split("\n~~~", 1)[0] for b in page.split("~~~{.sh}\n")[1:]]
    runs = 0
    for block in blocks:
        lines = block.splitlines()
        k = 0
        while k < len(lines):
            if not lines[k].startswith("$ satastro "):
                k += 1
                continue
            words = shlex.split(lines[k][len("$ satastro "):])
            j = k + 1
            while j < len(lines) and not lines[j].startswith("$ "):
                j += 1
            want = "\n".join(lines[k + 1:j]) + "\n"
            status = None
            if j + 1 < len(lines) and lines[j] == "$ echo $?":
                status = int(lines[j + 1])
            rc, out, err = cli.run(program, shlex.join(words))
            got = (out + err).decode()
            if got != want:
                cli.fail(f"the guide's example 'satastro {shlex.join(words)}' prints\n{got}\nthe page shows\n{want}")
            if status is not None and rc != status:
                cli.fail(f"the guide's example exits {rc}, the page says {status}")
            runs += 1
            k = j
    if runs == 0:
        cli.fail("the guide page shows no example")
    print(f"{runs} example(s) of the guide page as the program prints them")


def check_one_line(program):
    """OMM JSON as CelesTrak and Space-Track serve it, a catalogue on one
    line (past the bound of a two-line set's line): every set read."""
    import json
    rc, out, err = cli.run(program, "tle data/named.tle --format omm-json")
    objs = json.loads(out)
    text = json.dumps(objs * 2000, separators=(",", ":")).encode()
    rc, out, err = cli.run(program, "tle --omm - --format csv -q", stdin_data=text)
    lines = out.count(b"\n")
    # The sets repeat: ten are named on standard error, the others counted.
    notes = err.splitlines()
    if (rc != 0 or lines != 4001 or len(notes) != 11 or not all(n.startswith(b"satastro: note: ") for n in notes)
            or b"3988 more sets" not in notes[-1]):
        cli.fail(f"a one-line OMM JSON of {len(text)} bytes: exit {rc}, {lines} lines, {err[:200]!r}")
    print(f"a one-line OMM JSON of {len(text)} bytes: its 4000 sets read")


def update(program):
    d = sgp4_dir()
    for name, (status, args) in cli.table("catalogue.cases").items():
        a = arguments(args)
        if a is None:
            continue
        rc, out, err = cli.run(program, a)
        if d:
            err = err.replace(d.encode() + b"/", b"$SGP4/")
        out_path, err_path = paths(name)
        open(out_path, "wb").write(out)
        open(err_path, "wb").write(err)
        print(name, rc, len(out), err.count(b"\n"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("what", choices=["case", "names", "update", "frames", "guide", "one_line"])
    ap.add_argument("name", nargs="?")
    a = ap.parse_args()
    if a.what == "case":
        case(a.program, a.name)
    elif a.what == "one_line":
        check_one_line(a.program)
    elif a.what == "guide":
        check_guide(a.program)
    elif a.what == "frames":
        check_frames(a.program)
    elif a.what == "names":
        for name in cli.table("catalogue.cases"):
            print(name)
    else:
        update(a.program)


if __name__ == "__main__":
    main()
