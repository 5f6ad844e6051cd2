#!/usr/bin/env python3
"""Writes the guide's Python reference (docs/guide/python_reference.md) from
the docstrings of the package's public names, or checks that the page in
the repository is the one the package gives.

    python_reference.py write [PAGE]   writes the page
    python_reference.py check [PAGE]   exit 1 (and the command to run) when PAGE differs

Run with the package on the path (PYTHONPATH=build/python). Every public
function and class of satastro.__all__ is listed in alphabetical order with
its signature (pybind11's for the compiled functions, inspect's for the
package's own) and its docstring, which states its units and frame.
"""
import inspect
import os
import re
import sys

import satastro

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "..", "..", "docs", "guide", "python_reference.md")

HEADER = """# Python reference {#guide_python_reference}

[TOC]

Every public name of the package `satastro`, with its signature and its
documentation as `help()` shows them: the units of each argument and result
(km, km/s, s, degrees at the interface; radians only where a name ends in
`_rad`) and the frame of each vector. Reals are `numpy.longdouble` (see
\\ref guide_python). This page is generated from the docstrings by
`python/tools/python_reference.py write`; a test fails when it is stale.
"""


def clean(doc):
    return inspect.cleandoc(doc or "").strip()


def is_compiled(obj):
    return inspect.isbuiltin(obj) or type(obj).__name__ in ("builtin_function_or_method", "instancemethod")


def signatures(name, obj):
    """The signatures and the text of a function: pybind11 puts each
    overload's signature at the head of its docstring."""
    doc = clean(obj.__doc__)
    if not is_compiled(obj):
        return [plain(f"{name}{inspect.signature(obj)}")], doc
    sigs, text = [], []
    for line in doc.splitlines():
        if line.startswith(f"{name}(") or (line[:1].isdigit() and ". " + name + "(" in line):
            sigs.append(plain(line.split(". ", 1)[1] if line[:1].isdigit() else line))
        elif line.strip() != "Overloaded function.":
            text.append(line)
    return sigs, "\n".join(text).strip()


def plain(sig):
    """A signature without pybind11's generic annotations and module prefix."""
    sig = re.sub(r": (handle|object)\b", "", sig)
    return sig.replace("satastro._satastro.", "")


def block(text):
    return f"\\verbatim\n{text}\n\\endverbatim\n" if text else "(no documentation)\n"


def members(cls):
    """The public methods and properties a class defines, in order of name."""
    out = []
    for name, value in sorted(vars(cls).items()):
        if name.startswith("_") and name not in ("__init__",):
            continue
        if isinstance(value, property):
            out.append((name, "property", clean(value.__doc__)))
        elif callable(value) or isinstance(value, (staticmethod, classmethod)):
            fn = getattr(cls, name)
            sigs, text = signatures(name, fn)
            out.append((name, sigs, text))
    return out


def page():
    parts = [HEADER]
    names = sorted(set(satastro.__all__), key=str.lower)
    functions = [n for n in names if not inspect.isclass(getattr(satastro, n))]
    classes = [n for n in names if inspect.isclass(getattr(satastro, n))]
    parts.append("\n## Functions {#pyref_functions}\n")
    for n in functions:
        sigs, text = signatures(n, getattr(satastro, n))
        parts.append(f"\n### {n} {{#pyref_{n.lower()}}}\n\n\\code{{.py}}\n" + "\n".join(sigs) + "\n\\endcode\n" + block(text))
    parts.append("\n## Classes and records {#pyref_classes}\n")
    for n in classes:
        cls = getattr(satastro, n)
        parts.append(f"\n### {n} {{#pyref_{n.lower()}}}\n\n" + block(clean(cls.__doc__)))
        if hasattr(cls, "_fields"):  # a record (namedtuple)
            parts.append("\nFields: " + ", ".join(f"`{f}`" for f in cls._fields) + ".\n")
            continue
        for name, sigs, text in members(cls):
            if sigs == "property":
                parts.append(f"\n- `{n}.{name}` (property)" + (": " + " ".join(text.split()) if text else "") + "\n")
            else:
                shown = [s.replace("(self: " + n + ", ", "(").replace("(self: " + n + ")", "()") for s in sigs]
                parts.append(f"\n- `{n}.{name}`\n\n\\code{{.py}}\n" + "\n".join(shown) + "\n\\endcode\n" + block(text))
    return "".join(parts).rstrip() + "\n"


def main(argv):
    what = argv[1] if len(argv) > 1 else "check"
    path = argv[2] if len(argv) > 2 else PAGE
    text = page()
    if what == "write":
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return 0
    with open(path, encoding="utf-8") as f:
        if f.read() == text:
            return 0
    print(f"{path} is stale: run PYTHONPATH=build/python python3 python/tools/python_reference.py write",
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
