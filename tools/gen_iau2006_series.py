#!/usr/bin/python3
"""Generate src/earth/iau2006_series.cpp from the IERS Conventions (2010) tables in data/iers2010/.

The tables (5.2a X, 5.2b Y, 5.2d s + XY/2, 5.2e the equation of the origins, 5.3a the nutation in
longitude, 5.3b in obliquity) are read as the IERS publishes them: each gives its polynomial part, then
blocks "j = N  Number of terms = M" of lines "i  a_s  a_c  n_1 ... n_14", the amplitudes of sin(ARG) and
cos(ARG) in microarcseconds times t^j, ARG = sum n_k F_k over l, l', F, D, Om, L_Me, L_Ve, L_E, L_Ma, L_J,
L_Sa, L_U, L_Ne, p_A. Every amplitude is written as its published decimal text with an L suffix, so the
compiler rounds it once to the nearest 80-bit value.

Each series is written as its luni-solar terms (only l, l', F, D, Om) and its planetary terms. The two
nutation tables are merged into one list of arguments, each with the amplitudes of both angles and both
powers, so that one sine and cosine serve all four.

Usage:
  tools/gen_iau2006_series.py            write the source
  tools/gen_iau2006_series.py --check    exit 1 if the committed source differs from what the tables give
  tools/gen_iau2006_series.py --output F write to F instead
"""

import argparse
import decimal
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data", "iers2010")
OUTPUT = os.path.join(ROOT, "src", "earth", "iau2006_series.cpp")

NARGS = 14
BLOCK = re.compile(r"^\s*j\s*=\s*(\d+)\s+Number\s+of\s+terms\s*=\s*(\d+)")
NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)$")
POLYTERM = re.compile(r"([+-])\s*(\d+\.?\d*)\s*(?:t(?:\^(\d))?)?")


def literal(text):
    """A published decimal as a long double literal: '16617.' -> '16617.0L', '-0.10' -> '-0.10L'."""
    if not NUMBER.match(text):
        raise ValueError("not a decimal number: %r" % text)
    if text.endswith("."):
        text += "0"
    if "." not in text:
        text += ".0"
    return text + "L"


class Table:
    def __init__(self, name):
        self.name = name
        self.poly = None           # the six coefficients' texts, or None
        self.blocks = {}           # j -> list of (s, c, multipliers)


def read_polynomial(lines, k, where):
    """The polynomial of the first non-blank line after line k that holds one."""
    for line in lines[k + 1:k + 6]:
        text = line.strip()
        if not text or not re.search(r"\d", text):
            continue
        if not text.startswith(("+", "-")):
            text = "+ " + text
        coeffs = ["0.0"] * 6
        pos = 0
        for m in POLYTERM.finditer(text):
            if text[pos:m.start()].strip():
                raise ValueError("%s: cannot read the polynomial %r" % (where, line))
            power = 0 if m.group(0).find("t") < 0 else int(m.group(3) or 1)
            coeffs[power] = ("-" if m.group(1) == "-" else "") + m.group(2)
            pos = m.end()
        if text[pos:].strip():
            raise ValueError("%s: cannot read the polynomial %r" % (where, line))
        return coeffs
    raise ValueError("%s: no polynomial after its heading" % where)


def read_table(path):
    name = os.path.basename(path)
    table = Table(name)
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()
    current = None
    expected = {}
    last_index = 0
    for k, line in enumerate(lines):
        if line.startswith("Polynomial part"):
            table.poly = read_polynomial(lines, k, name)
            continue
        m = BLOCK.match(line)
        if m:
            current = int(m.group(1))
            expected[current] = int(m.group(2))
            table.blocks[current] = []
            continue
        fields = line.split()
        if current is None or len(fields) != 3 + NARGS or not fields[0].isdigit():
            continue
        index = int(fields[0])
        if index != last_index + 1:
            raise ValueError("%s, line %d: term %d follows term %d" % (name, k + 1, index, last_index))
        last_index = index
        mult = tuple(int(x) for x in fields[3:])
        table.blocks[current].append((literal(fields[1]), literal(fields[2]), mult))
    for j, n in expected.items():
        if len(table.blocks[j]) != n:
            raise ValueError("%s: block j = %d has %d terms, its heading says %d" % (name, j, len(table.blocks[j]), n))
    if not table.blocks:
        raise ValueError("%s: no terms" % name)
    return table


def luni_solar(mult):
    return all(n == 0 for n in mult[5:])


def term_line(mult, values):
    return "    {{%s}, %s}," % (", ".join("%d" % n for n in mult), ", ".join(values))


def emit_series(out, objects, cname, table, poly_scale_to_uas):
    """One TSERIES06 of a table with powers j = 0..4; poly_scale_to_uas is the power of ten from the
    unit of its polynomial to microarcseconds."""
    parts = []
    for j in range(5):
        terms = table.blocks.get(j, [])
        for kind, select in (("LS", True), ("PL", False)):
            chosen = [t for t in terms if luni_solar(t[2]) == select]
            array = "%s_%s%d" % (cname, kind, j)
            parts.append((array, len(chosen)))
            if chosen:
                out.append("const TSERIESTERM06 %s[] = {" % array)
                out.extend(term_line(mult, (s, c)) for s, c, mult in chosen)
                out.append("};")
    poly = table.poly or ["0.0"] * 6
    if poly_scale_to_uas:
        # Shift the decimal point in the text, so the value is still rounded once.
        poly = [literal(format(decimal.Decimal(p).scaleb(poly_scale_to_uas), "f")) for p in poly]
    else:
        poly = [literal(p) for p in poly]
    ls = [(a, n) for a, n in parts if "_LS" in a]
    pl = [(a, n) for a, n in parts if "_PL" in a]
    objects.append("const TSERIES06 %s = {" % cname)
    objects.append("    {%s}," % ", ".join(poly))
    objects.append("    {%s}," % ", ".join(a if n else "nullptr" for a, n in ls))
    objects.append("    {%s}," % ", ".join(str(n) for a, n in ls))
    objects.append("    {%s}," % ", ".join(a if n else "nullptr" for a, n in pl))
    objects.append("    {%s}," % ", ".join(str(n) for a, n in pl))
    objects.append("};")


def emit_nutation(out, objects, psi, eps):
    """The merged nutation table: per argument, Dpsi sin/cos at t^0, t^1, Deps sin/cos at t^0, t^1."""
    order = []
    amps = {}
    zero = "0.0L"
    for slot, table in ((0, psi), (4, eps)):
        for j in (0, 1):
            for s, c, mult in table.blocks.get(j, []):
                if mult not in amps:
                    amps[mult] = [zero] * 8
                    order.append(mult)
                a = amps[mult]
                if a[slot + 2 * j] != zero or a[slot + 2 * j + 1] != zero:
                    raise ValueError("%s: the argument %s appears twice in block j = %d" % (table.name, mult, j))
                a[slot + 2 * j], a[slot + 2 * j + 1] = s, c
    counts = {}
    for kind, select in (("LS", True), ("PL", False)):
        chosen = [m for m in order if luni_solar(m) == select]
        counts[kind] = len(chosen)
        out.append("const TNUTTERM06 NUT06_%s[] = {" % kind)
        out.extend(term_line(m, amps[m]) for m in chosen)
        out.append("};")
    objects.append("const TNUTSERIES06 NUT06 = {NUT06_LS, %d, NUT06_PL, %d};" % (counts["LS"], counts["PL"]))


def generate():
    tables = {n: read_table(os.path.join(DATA, n)) for n in
              ("tab5.2a.txt", "tab5.2b.txt", "tab5.2d.txt", "tab5.2e.txt", "tab5.3a.txt", "tab5.3b.txt")}
    out = [
        "// Generated by tools/gen_iau2006_series.py from data/iers2010/tab5.*.txt (IERS Conventions 2010,",
        "// chapter 5, electronic tables). Do not edit: change the script and run it again.",
        "#include <satastro/iau2006_series.h>",
        "",
        "namespace satastro {",
        "",
        "namespace {",
        "",
    ]
    objects = []
    emit_series(out, objects, "CIPX06", tables["tab5.2a.txt"], 0)
    emit_series(out, objects, "CIPY06", tables["tab5.2b.txt"], 0)
    emit_series(out, objects, "CIOS06", tables["tab5.2d.txt"], 0)
    # The equation of the origins' polynomial is published in arcseconds.
    emit_series(out, objects, "EO06", tables["tab5.2e.txt"], 6)
    emit_nutation(out, objects, tables["tab5.3a.txt"], tables["tab5.3b.txt"])
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.extend(objects)
    out.append("")
    out.append("}  // namespace satastro")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed source")
    parser.add_argument("--output", default=OUTPUT)
    args = parser.parse_args()
    text = generate()
    if args.check:
        with open(args.output, encoding="ascii") as f:
            if f.read() != text:
                print("%s differs from what tools/gen_iau2006_series.py makes of data/iers2010" % args.output)
                return 1
        print("%s matches the tables" % args.output)
        return 0
    with open(args.output, "w", encoding="ascii") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
