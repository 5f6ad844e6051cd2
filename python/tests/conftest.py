"""Shared fixtures: the package under test and the C++ reference program."""

import os
import subprocess

import numpy as np
import pytest

import satastro


def pytest_report_header(config):
    return f"satastro {satastro.__version__} from {satastro.__file__}"


@pytest.fixture(scope="session", autouse=True)
def package_under_test():
    """The package imported is the one the run is for (not a stray copy)."""
    expected = os.environ.get("SATASTRO_PYTHON_EXPECTED")
    if expected:
        assert os.path.dirname(satastro.__file__) == os.path.realpath(expected) or \
            os.path.realpath(os.path.dirname(satastro.__file__)) == os.path.realpath(expected), satastro.__file__



def bits(values):
    """The hex of each value of a scalar or array (flattened, C order)."""
    a = np.asarray(values)
    assert a.dtype == np.longdouble, a.dtype
    return [b.tobytes()[:10].hex() for b in np.atleast_1d(a).reshape(-1)]


def ld_hex(x):
    """The hex of a number read exactly into 80 bits (a Python float, int or longdouble)."""
    return np.longdouble(x).tobytes()[:10].hex()


class Reference:
    """The reference program satastro-pyref, one request a line."""

    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def __call__(self, *tokens):
        words = []
        for t in tokens:
            if isinstance(t, (list, tuple, np.ndarray)):
                words += [ld_hex(x) for x in np.asarray(t, dtype=np.longdouble).reshape(-1)]
            elif isinstance(t, (float, np.longdouble, np.floating)):
                words.append(ld_hex(t))
            else:
                words.append(str(t))
        self.proc.stdin.write(" ".join(words) + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().rstrip("\n")
        status, _, rest = answer.partition(" ")
        if status == "error":
            raise ValueError(rest)
        assert status == "ok", answer
        return rest.split(" ") if rest else []

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=30)


@pytest.fixture(scope="session")
def ref():
    path = os.environ.get("SATASTRO_PYREF")
    if not path:
        pytest.skip("SATASTRO_PYREF (the satastro-pyref program of the CMake build) not set")
    r = Reference(path)
    yield r
    r.close()


def untext(token):
    return "" if token == "~" else token.replace("_", " ")
