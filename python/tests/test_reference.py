"""The guide's Python reference is the one the package's docstrings give,
and every public function and class has its documentation."""

import inspect
import os
import subprocess
import sys

import satastro

TOOL = os.path.join(os.path.dirname(__file__), "..", "tools", "python_reference.py")


def test_reference_page_is_current():
    p = subprocess.run([sys.executable, TOOL, "check"], stderr=subprocess.PIPE, text=True,
                       env=dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(satastro.__file__))))
    assert p.returncode == 0, p.stderr


def test_every_public_name_is_documented():
    missing = []
    for name in satastro.__all__:
        obj = getattr(satastro, name)
        doc = inspect.cleandoc(obj.__doc__ or "")
        # pybind11 puts the signature first: the text must follow it.
        text = [l for l in doc.splitlines() if l.strip() and not l.startswith(name + "(")]
        if not text:
            missing.append(name)
    assert missing == []
