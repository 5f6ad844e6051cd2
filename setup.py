"""Build of the Python package satastro by setuptools and pybind11.

    python3 -m pip install --no-build-isolation .

The compiled module _satastro is built from the binding sources and the
library's own sources (no CMake, no installed library needed), with the
flags the library's printed digits depend on: no contraction into fused
multiply-adds and no fast math. The library includes its headers as
<satastro/NAME.h>: the build makes an include directory of forwarding
headers for them, and the generated config.h.
"""

import os
import re
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

ROOT = Path(__file__).resolve().parent


def api_folders():
    """The typed layer's folders, from the bottom, as CMakeLists.txt lists them."""
    text = (ROOT / "CMakeLists.txt").read_text()
    m = re.search(r"set\(SATASTRO_API_FOLDERS\s+([^)]*)\)", text)
    if not m:
        raise RuntimeError("satastro: no SATASTRO_API_FOLDERS in CMakeLists.txt")
    return ["api/" + entry.split(":")[0] for entry in m.group(1).split()]


SUBSYSTEMS = ["core", "time", "earth", "ephem", "forces", "orbit", "api"] + api_folders()


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    m = re.search(r"project\(satastro\s+VERSION\s+(\d+)\.(\d+)\.(\d+)", text)
    if not m:
        raise RuntimeError("satastro: no version in CMakeLists.txt")
    return m.groups()


def generated_include(build_temp):
    """The forwarding headers <satastro/NAME.h> and config.h, under build_temp."""
    inc = Path(build_temp).resolve() / "satastro_include"
    out = inc / "satastro"
    out.mkdir(parents=True, exist_ok=True)

    def write(path, text):
        if not path.exists() or path.read_text() != text:
            path.write_text(text)

    for sub in SUBSYSTEMS:
        for header in sorted((ROOT / "src" / sub).glob("*.h")):
            write(out / header.name, f'#include "{header}"\n')
    major, minor, patch = version()
    config = (ROOT / "src" / "core" / "config.h.in").read_text()
    config = config.replace("#cmakedefine SATASTRO_PORTABLE_MATH 1", "/* #undef SATASTRO_PORTABLE_MATH */")
    for key, value in {"PROJECT_VERSION_MAJOR": major, "PROJECT_VERSION_MINOR": minor,
                       "PROJECT_VERSION_PATCH": patch, "PROJECT_VERSION": f"{major}.{minor}.{patch}"}.items():
        config = config.replace(f"@{key}@", value)
    if "@" in config or "#cmakedefine" in config:
        raise RuntimeError("satastro: config.h.in has a variable setup.py does not fill")
    write(out / "config.h", config)
    return str(inc)


# Sources compiled for more than the baseline instructions (the processor
# is asked at run time before they run), as the CMake build does.
EXTRA_FLAGS = {"sgp4_double_avx2.cpp": ["-mavx2"]}


class BuildExt(build_ext):
    def build_extensions(self):
        inc = generated_include(self.build_temp)
        for ext in self.extensions:
            ext.include_dirs.insert(0, inc)
        compile_one = self.compiler._compile

        def compile_with_extra(obj, src, ext, cc_args, extra_postargs, pp_opts):
            extra = EXTRA_FLAGS.get(os.path.basename(src), [])
            compile_one(obj, src, ext, cc_args, list(extra_postargs) + extra, pp_opts)

        self.compiler._compile = compile_with_extra
        super().build_extensions()


def library_sources():
    sources = []
    for sub in SUBSYSTEMS:
        sources += sorted(str(p.relative_to(ROOT)) for p in (ROOT / "src" / sub).glob("*.cpp"))
    return sources


# Every core unless SATASTRO_BUILD_JOBS says otherwise.
ParallelCompile("SATASTRO_BUILD_JOBS", default=0).install()

flags = ["-ffp-contract=off", "-fno-fast-math", "-O3"]
ext = Pybind11Extension(
    "satastro._satastro",
    sorted(str(p.relative_to(ROOT)) for p in (ROOT / "python" / "src").glob("*.cpp")) + library_sources(),
    include_dirs=["python/src"],
    cxx_std=20,
    extra_compile_args=flags,
    define_macros=[("NPY_NO_DEPRECATED_API", "NPY_1_7_API_VERSION")],
    # The download of the Earth orientation and leap-second files (data_update).
    libraries=["curl"],
)

setup(
    version=".".join(version()),
    packages=["satastro"],
    package_dir={"": "python"},
    ext_modules=[ext],
    cmdclass={"build_ext": BuildExt},
    zip_safe=False,
)
