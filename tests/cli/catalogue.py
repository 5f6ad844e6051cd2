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
    ap.add_argument("what", choices=["case", "names", "update"])
    ap.add_argument("name", nargs="?")
    a = ap.parse_args()
    if a.what == "case":
        case(a.program, a.name)
    elif a.what == "names":
        for name in cli.table("catalogue.cases"):
            print(name)
    else:
        update(a.program)


if __name__ == "__main__":
    main()
