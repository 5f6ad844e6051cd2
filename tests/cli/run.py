#!/usr/bin/env python3
"""The command-line program's tests.

    run.py --program SATASTRO golden NAME    a case of golden.cases: stdout (and
                                             stderr, where expected/NAME.err
                                             exists) equal to the expected files
    run.py --program SATASTRO bad NAME       a case of bad.cases: the exit status
                                             and the one line on stderr, no stdout
    run.py --program SATASTRO check NAME     one of the checks below
    run.py --program - names golden|bad      the names of a table's cases
    run.py --program SATASTRO update         rewrites expected/ from the program
                                             (for a change of output, to review)

Cases run in this directory, so data/... names the test input; "< FILE" in
the arguments gives FILE as standard input.
"""
import argparse
import json
import os
import pty
import re
import resource
import select
import shlex
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The leap-second table of every case is the built-in one or, where a case
# says so, data/leap-seconds.list: none from the environment.
# No cached Earth orientation or leap seconds either: an empty data directory.
ENV = {k: v for k, v in os.environ.items() if k not in ("SATASTRO_LEAP_SECONDS", "SATASTRO_EOP_URL",
                                                        "SATASTRO_LEAP_SECONDS_URL")}
ENV["SATASTRO_DATA_DIR"] = tempfile.mkdtemp(prefix="satastro-cli-data-")


def table(name):
    """The rows of a case table: fields split at ' | ', '#' lines skipped."""
    rows = {}
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = [x.strip() for x in line.split(" | ")]
            rows[fields[0]] = fields[1:]
    return rows


def run(program, args, stdin_data=None):
    words = shlex.split(args)
    stdin = None
    if "<" in words:
        at = words.index("<")
        with open(os.path.join(HERE, words[at + 1]), "rb") as f:
            stdin = f.read()
        words = words[:at] + words[at + 2:]
    if stdin_data is not None:
        stdin = stdin_data
    p = subprocess.run([program] + words, cwd=HERE, env=ENV, input=stdin if stdin is not None else b"",
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    return p.returncode, p.stdout, p.stderr


def expected_path(name, fields):
    return os.path.join(HERE, fields[1]) if len(fields) > 1 else os.path.join(HERE, "expected", name + ".txt")


def fail(text):
    print("FAIL:", text)
    sys.exit(1)


def check_no_nan(name, out):
    if re.search(rb"(?i)(^|[^a-z])-?(nan|inf)([^a-z]|$)", out):
        fail(f"{name}: the output holds a NaN or an infinity")


def golden(program, name):
    if name is None:  # every case
        for n in table("golden.cases"):
            golden(program, n)
        return
    fields = table("golden.cases")[name]
    rc, out, err = run(program, fields[0])
    exp_out = open(expected_path(name, fields), "rb").read()
    err_path = os.path.join(HERE, "expected", name + ".err")
    exp_err = open(err_path, "rb").read() if os.path.exists(err_path) else b""
    if rc != 0:
        fail(f"{name}: exit status {rc}\n{err.decode(errors='replace')}")
    if out != exp_out:
        sys.stdout.write(out.decode(errors="replace"))
        fail(f"{name}: standard output differs from {expected_path(name, fields)}")
    if err != exp_err:
        fail(f"{name}: standard error is {err!r}, expected {exp_err!r}")
    check_no_nan(name, out)
    if "--format json" in fields[0]:
        for line in out.decode("utf-8").splitlines():  # strict: the output is UTF-8
            json.loads(line)
    print(f"{name}: {len(out)} bytes as expected")


def bad(program, name):
    if name is None:  # every case
        for n in table("bad.cases"):
            bad(program, n)
        return
    status, args, message = table("bad.cases")[name]
    rc, out, err = run(program, args)
    text = err.decode(errors="replace")
    if rc != int(status):
        fail(f"{name}: exit status {rc}, expected {status}; stderr: {text}")
    if out:
        fail(f"{name}: wrote to standard output: {out!r}")
    if text.count("\n") != 1 or not text.endswith("\n"):
        fail(f"{name}: standard error is not one line: {text!r}")
    if text.rstrip("\n") != message:
        fail(f"{name}: stderr\n  {text.rstrip()}\nexpected\n  {message}")
    print(f"{name}: {text.rstrip()}")


def update(program):
    for name, fields in table("golden.cases").items():
        if len(fields) > 1:
            continue  # a file kept elsewhere (the listing)
        rc, out, err = run(program, fields[0])
        with open(expected_path(name, fields), "wb") as f:
            f.write(out)
        err_path = os.path.join(HERE, "expected", name + ".err")
        if err:
            with open(err_path, "wb") as f:
                f.write(err)
        elif os.path.exists(err_path):
            os.remove(err_path)
        print(name, rc, len(out))


# ---- checks beyond one invocation ----------------------------------------

def under_pty(program, words):
    """Runs with standard error on a pseudo-terminal, standard output on a pipe."""
    master, slave = pty.openpty()
    p = subprocess.Popen([program] + words, cwd=HERE, env=ENV, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    seen = b""
    while True:
        r, _, _ = select.select([master], [], [], 600)
        if not r:
            break
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    out = p.stdout.read()
    p.wait()
    os.close(master)
    return p.returncode, out, seen


# A propagation of a few seconds: the bar shows after half a second.
LONG = ["propagate", "--state", "2020-01-01T00:00:00Z,7000,0,0,0,7.5,1", "--forces", "all",
        "--step", "60", "--span", "259200"]


def check_progress(program):
    rc, out, tty = under_pty(program, LONG)
    if rc != 0 or b"%" not in tty or b"propagate [" not in tty:
        fail(f"no progress bar on a terminal (exit {rc}): {tty[-300:]!r}")
    if not tty.endswith(b"\r\x1b[K"):
        fail(f"the bar is not erased at the end: {tty[-80:]!r}")
    rc, quiet_out, quiet_tty = under_pty(program, LONG + ["--quiet"])
    if rc != 0 or quiet_tty:
        fail(f"--quiet still draws on the terminal: {quiet_tty[-200:]!r}")
    rc, piped_out, err = run(program, shlex.join(LONG))
    if rc != 0 or err:
        fail(f"stderr not a terminal, yet it received {err[-200:]!r}")
    if not (out == quiet_out == piped_out):
        fail("the output differs with and without the bar")
    print(f"bar on a terminal ({len(tty)} bytes of it), none with --quiet or in a pipe")


def check_threads(program):
    cases = ["tle data/sgp4-near-earth.tle --at 2006-06-01T00:00:00Z",
             "propagate --tle data/sgp4-near-earth.tle --span 1200 --every 120 --format csv --step 60",
             # past the 1 MiB held back: the rows of the sets stream in their order
             "propagate --tle data/sgp4-near-earth.tle --span 1200 --every 1 --format csv --step 60"]
    for args in cases:
        outs = set()
        for n in (1, 2, 5, 0):
            rc, out, err = run(program, f"{args} --threads {n}")
            # 3: some objects of the catalogue fail (SGP4 past their decay),
            # each named on stderr in the catalogue's order.
            if rc not in (0, 3):
                fail(f"{args} --threads {n}: exit {rc}: {err.decode(errors='replace')}")
            outs.add((rc, out, err))
        if len(outs) != 1:
            fail(f"{args}: the output depends on --threads")
        print(f"{args}: the same {len(out)} bytes and messages on 1, 2, 5 and every thread")


def check_tolerance_sets(program):
    """propagate --tle --tolerance: each set's rows are those of the set alone, on any threads."""
    sets_file = os.path.join(HERE, "data", "shared-epoch.tle")
    lines = [line for line in open(sets_file, encoding="ascii").read().splitlines() if not line.startswith("#")]
    sets = ["\n".join(lines[k:k + 3]) + "\n" for k in range(0, len(lines), 3)]
    args = "--tolerance 1e-6 --span 7200 --every 1800 --forces all --tle-drag --format csv --digits 17"
    alone = b""
    for text in sets:
        rc, out, err = run(program, f"propagate --tle - {args}", stdin_data=text.encode())
        alone += b"".join(out.splitlines(keepends=True)[1:])
    rows = alone.count(b"\n")
    if rows < 5 * len(sets) - 5:  # five moments a set, fewer for the one that comes down
        fail(f"--tolerance, each set alone: {rows} rows")
    for n in (1, 4, 0):
        rc, out, err = run(program, f"propagate --tle data/shared-epoch.tle {args} --threads {n}")
        if rc != 3:  # SHARED LOW comes down
            fail(f"--tolerance on the sets, --threads {n}: exit {rc}: {err.decode(errors='replace')}")
        if b"".join(out.splitlines(keepends=True)[1:]) != alone:
            fail(f"--tolerance on the sets, --threads {n}: the rows differ from those of each set alone")
    print(f"--tolerance: the {len(sets)} sets' {rows} rows are those of each set alone, on 1, 4 and every thread")


def check_write_errors(program):
    if os.path.exists("/dev/full"):
        with open("/dev/full", "wb") as full:
            p = subprocess.run([program, "time", "2026-12-25T00:00:00Z"], cwd=HERE, env=ENV,
                               stdout=full, stderr=subprocess.PIPE)
        if p.returncode != 1 or b"cannot write" not in p.stderr:
            fail(f"a full device: exit {p.returncode}, {p.stderr!r}")
        with open("/dev/full", "wb") as full:
            p = subprocess.run([program, "listing"], cwd=HERE, env=ENV, stdout=full, stderr=subprocess.PIPE)
        if p.returncode != 1:
            fail(f"listing to a full device: exit {p.returncode}")
    with tempfile.TemporaryDirectory() as d:
        target = os.path.join(d, "out.txt")
        rc, out, err = run(program, f"sun 2026-12-25T00:00:00Z -o {shlex.quote(target)}")
        direct = run(program, "sun 2026-12-25T00:00:00Z")[1]
        if rc != 0 or out or open(target, "rb").read() != direct:
            fail(f"-o FILE: exit {rc}, or the file is not the output")
        rc, out, err = run(program, f"listing -o {shlex.quote(target)}")
        if rc != 0 or open(target, "rb").read() != open(os.path.join(HERE, "..", "golden", "listing.txt"), "rb").read():
            fail("listing -o FILE is not the listing")
        os.remove(target)
        rc, out, err = run(program, f"propagate --state 2020-01-01,7000,0,0,0,7.5,1 --span 600 --step -5 -o {target}")
        if rc != 2 or os.listdir(d):
            fail(f"bad input with -o: exit {rc}, left {os.listdir(d)}")
        rc, out, err = run(program, f"time 2026-01-01 -o {shlex.quote(os.path.join(d, 'no', 'such', 'dir'))}")
        if rc != 1 or b"cannot write" not in err:
            fail(f"-o into a missing directory: exit {rc}, {err!r}")
    print("a full device and an unwritable -o give exit 1; -o leaves the whole file or nothing")


def check_help(program):
    rc, out, _ = run(program, "--version")
    if rc != 0 or not re.fullmatch(rb"satastro \d+\.\d+\.\d+\n", out):
        fail(f"--version: {out!r}")
    rc, out, _ = run(program, "--help")
    for sub in (b"time", b"sun", b"moon", b"frame", b"elements", b"tle", b"propagate", b"listing"):
        if rc != 0 or sub not in out:
            fail(f"--help does not list {sub!r}")
    units = {"propagate": [b"--step", b"SECONDS", b"km/s", b"m^2", b"kg"],
             "elements": [b"--kepler", b"km", b"deg"],
             "time": [b"--ut1", b"--scale", b"--mjd", b"--digits"],
             "tle": [b"--threads", b"--from-state", b"TEME"],
             "frame": [b"--from", b"--to", b"--vector"]}
    for sub, words in units.items():
        rc, out, _ = run(program, f"{sub} --help")
        for w in words:
            if rc != 0 or w not in out:
                fail(f"{sub} --help lacks {w!r}")
    print("--version and every --help as expected")


def check_output_files(program):
    """-o FILE: what FILE is decides how it is written."""
    args = "sun 2026-01-01T00:00:00Z"
    direct = run(program, args)[1]

    def write(path, **kw):
        return subprocess.run([program] + shlex.split(args) + ["-o", path], cwd=HERE, env=ENV,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, **kw)

    with tempfile.TemporaryDirectory() as d:
        # A regular file keeps its mode (and is replaced whole).
        f = os.path.join(d, "kept.txt")
        with open(f, "w") as h:
            h.write("old\n")
        os.chmod(f, 0o600)
        p = write(f)
        if p.returncode != 0 or open(f, "rb").read() != direct or stat.S_IMODE(os.stat(f).st_mode) != 0o600:
            fail(f"-o an existing 0600 file: exit {p.returncode}, mode {oct(os.stat(f).st_mode)}")
        # A symbolic link stays a link; its target is written (a dangling one's is made).
        for target in ("kept.txt", "new.txt"):
            link = os.path.join(d, "link-" + target)
            os.symlink(target, link)
            p = write(link)
            if p.returncode != 0 or not os.path.islink(link) or open(os.path.join(d, target), "rb").read() != direct:
                fail(f"-o a link to {target}: exit {p.returncode}, link kept {os.path.islink(link)}")
        # A FIFO stays a FIFO and its reader gets the output.
        fifo = os.path.join(d, "fifo")
        os.mkfifo(fifo)
        got = []
        reader = threading.Thread(target=lambda: got.append(open(fifo, "rb").read()))
        reader.start()
        p = write(fifo)
        reader.join(60)
        if p.returncode != 0 or got != [direct] or not stat.S_ISFIFO(os.stat(fifo).st_mode):
            fail(f"-o a FIFO: exit {p.returncode}, the reader got {got!r:.80}")
        # A descriptor: /dev/fd/1 is the standard output it names.
        p = write("/dev/fd/1")
        if p.returncode != 0 or p.stdout != direct:
            fail(f"-o /dev/fd/1: exit {p.returncode}, {p.stderr!r}")
        # A directory is refused, and left as it was.
        sub = os.path.join(d, "dir")
        os.mkdir(sub)
        p = write(sub)
        if p.returncode != 1 or p.stderr != f"satastro: cannot write: {sub}: Is a directory\n".encode() or os.listdir(sub):
            fail(f"-o a directory: exit {p.returncode}, {p.stderr!r}")
        # Devices are written through, never replaced: a null and a full
        # device of our own (made as root only), so that no system device is
        # at stake when this fails.
        if os.geteuid() == 0:
            null, full = os.path.join(d, "null"), os.path.join(d, "full")
            os.mknod(null, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            os.mknod(full, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
            p = write(null)
            if p.returncode != 0 or not stat.S_ISCHR(os.stat(null).st_mode):
                fail(f"-o a null device: exit {p.returncode}, still a device: {stat.S_ISCHR(os.stat(null).st_mode)}")
            for words in (shlex.split(args), ["listing"]):
                p = subprocess.run([program] + words + ["-o", full], cwd=HERE, env=ENV, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, timeout=600)
                want = f"satastro: cannot write: {full}: No space left on device\n".encode()
                if p.returncode != 1 or p.stderr != want or not stat.S_ISCHR(os.stat(full).st_mode):
                    fail(f"{words[0]} -o a full device: exit {p.returncode}, {p.stderr!r}")
        else:
            print("not root: the device cases are skipped")
        made = {"kept.txt", "new.txt", "link-kept.txt", "link-new.txt", "fifo", "dir", "null", "full"}
        left = sorted(set(os.listdir(d)) - made)
        if left:
            fail(f"temporary files left: {left}")
    print("-o FILE: mode kept, links followed, FIFO, descriptor and devices written through, a directory refused")


def check_signals(program):
    """A run with -o ended by a signal leaves no temporary file."""
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        with tempfile.TemporaryDirectory() as d:
            target = os.path.join(d, "out.txt")
            p = subprocess.Popen([program] + LONG + ["-q", "-o", target], cwd=HERE, env=ENV,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            deadline = time.time() + 30
            while not os.listdir(d) and time.time() < deadline and p.poll() is None:
                time.sleep(0.01)
            if p.poll() is not None:
                fail(f"{sig.name}: the run ended before the signal (exit {p.returncode})")
            time.sleep(0.2)
            p.send_signal(sig)
            p.wait(60)
            if p.returncode != -sig or os.listdir(d):
                fail(f"{sig.name}: exit {p.returncode}, left {os.listdir(d)}")
    # Two SIGINTs at once, as timeout -s INT sends one to the program and one
    # to its group: whichever thread each reaches, the file goes.
    runs = 30
    for k in range(runs):
        with tempfile.TemporaryDirectory() as d:
            target = os.path.join(d, "out.txt")
            p = subprocess.Popen([program] + LONG + ["--every", "60", "-o", target], cwd=HERE, env=ENV,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            deadline = time.time() + 30
            while not os.listdir(d) and time.time() < deadline and p.poll() is None:
                time.sleep(0.005)
            time.sleep(0.01 * (k % 10))
            p.send_signal(signal.SIGINT)
            try:
                os.killpg(p.pid, signal.SIGINT)
            except ProcessLookupError:
                pass
            p.wait(60)
            if p.returncode != -signal.SIGINT or os.listdir(d):
                fail(f"two SIGINTs, run {k + 1}: exit {p.returncode}, left {os.listdir(d)}")
    print(f"SIGINT, SIGTERM, SIGHUP: the program ends by the signal and leaves nothing; two SIGINTs at once, {runs} runs")


def check_streams(program):
    """Closed standard streams, a listing to a full device, escaped arguments."""
    p = subprocess.run([program, "tle", "-"], cwd=HERE, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       preexec_fn=lambda: os.close(0))
    if p.returncode != 2 or p.stderr != b"satastro: FILE: standard input is closed\n":
        fail(f"closed standard input: exit {p.returncode}, {p.stderr!r}")
    # The --tle of every subcommand reads standard input as tle does.
    for args in (["events", "--kind", "node", "--tle", "-", "--span", "60"],
                 ["passes", "--tle", "-", "--site", "0,0,0", "--span", "60"],
                 ["look", "--tle", "-", "--site", "0,0,0", "--span", "60"]):
        p = subprocess.run([program] + args, cwd=HERE, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           preexec_fn=lambda: os.close(0))
        if p.returncode != 2 or p.stderr != b"satastro: --tle: standard input is closed\n":
            fail(f"{args[0]} --tle - with standard input closed: exit {p.returncode}, {p.stderr!r}")
    p = subprocess.run([program, "time", "2026-01-01"], cwd=HERE, env=ENV, stderr=subprocess.PIPE,
                       preexec_fn=lambda: os.close(1))
    if p.returncode != 1 or b"standard output" not in p.stderr:
        fail(f"closed standard output: exit {p.returncode}, {p.stderr!r}")
    if os.path.exists("/dev/full"):
        with open("/dev/full", "wb") as full:
            p = subprocess.run([program, "listing"], cwd=HERE, env=ENV, stdout=full, stderr=subprocess.PIPE)
        if p.returncode != 1 or p.stderr != b"satastro: cannot write: standard output: No space left on device\n":
            fail(f"listing to a full device: exit {p.returncode}, {p.stderr!r}")
    # A line break, an escape and a C1 control in an argument: one line, escaped.
    p = subprocess.run([program, "sun", b"2026\n\x1b[31m\xc2\x9b\xff\xc3\xa9"], cwd=HERE, env=ENV,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if p.returncode != 2 or p.stderr.count(b"\n") != 1 or b'"2026\\n\\x1b[31m\\xc2\\x9b\\xff\xc3\xa9"' not in p.stderr:
        fail(f"an argument with control bytes: {p.stderr!r}")
    # Leading white space of any kind is not part of a number.
    for blank in ("\v", "\f", "\r", " ", "\t"):
        p = subprocess.run([program, "elements", "--state", blank + "7000,0,0,0,7.5,1"], cwd=HERE, env=ENV,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if p.returncode != 2 or b"is not a number" not in p.stderr or p.stderr.count(b"\n") != 1:
            fail(f"a number after {blank!r}: exit {p.returncode}, {p.stderr!r}")
    print("closed streams, a full device and control bytes give one clear line")


def check_expiry_warnings(program):
    """Every subcommand that converts a moment past the table's expiry warns, once, after its output."""
    past = "2026-12-31T00:00:00Z"
    cases = [f"time {past}", f"sun {past}", f"moon {past} --low", f"frame {past} --from mean --to true",
             f"elements --state 7000,0,0,0,7.5,1 --epoch {past}",
             # (the two-centres theory: SGP4 has DELTA 1 DEB decayed by then)
             f"tle data/named.tle --at {past} --theory two-centres",
             f"tle --from-state {past},-2000,6000,2500,-5.5,-2.5,4.5",
             f"propagate --state {past},7000,0,0,0,7.5,1 --span 60 --forces central",
             f"propagate --state 2026-06-28T23:59:00Z,7000,0,0,0,7.5,1 --to 2026-06-29T00:01:00Z --forces central",
             # a span's end past the expiry, or a two-line set's epoch
             "look --state 2026-06-28T23:59:00Z,7000,0,0,0,7.5,1 --site 0,0,0 --span 120 --forces central",
             "events --kind node --state 2026-06-28T23:59:00Z,7000,0,0,0,7.5,1 --span 120 --forces central",
             "events --kind apsis --tle data/expiry.tle --span 600",
             "passes --tle data/expiry.tle --site 48.85,2.35,0.035 --span 600"]
    for args in cases:
        rc, out, err = run(program, args + " --leap-seconds data/leap-seconds.list")
        lines = err.decode().splitlines()
        if rc != 0 or not out or len(lines) != 1 or not re.fullmatch(
                r"satastro: warning: \S+ is past the expiry of the leap-second table \(2026-06-28, "
                r"data/leap-seconds.list\): TT - UTC is the last step's, not a certain value", lines[0]):
            fail(f"{args}: exit {rc}, stderr {err!r}")
    rc, out, err = run(program, "sun 2026-06-28T23:59:59Z --leap-seconds data/leap-seconds.list")
    if rc != 0 or err:
        fail(f"a moment before the expiry warned: {err!r}")
    print(f"{len(cases)} subcommands past the expiry warn; before it, none")


def limited(megabytes):
    """A child's limit on its address space."""
    def set_limit():
        resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))
    return set_limit


def check_limits(program):
    """Threads that cannot be started, a long ephemeris, memory that runs out."""
    sets = open(os.path.join(HERE, "data", "sgp4-near-earth.tle"), "rb").read().splitlines()[:2] * 200
    with tempfile.NamedTemporaryFile(suffix=".tle") as f:
        f.write(b"\n".join(sets) + b"\n")
        f.flush()
        serial = run(program, f"tle {f.name} --threads 1")[1]
        # 64 threads of 8 MB stacks do not fit in 100 MB: those started do the work.
        p = subprocess.run([program, "tle", f.name, "--threads", "64"], cwd=HERE, env=ENV, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, preexec_fn=limited(100))
        if p.returncode != 0 or p.stdout != serial:
            fail(f"threads that cannot start: exit {p.returncode}, {p.stderr[:200]!r}")
    # 10^6 rows stream to the output: within 400 MB of address space.
    p = subprocess.run([program, "propagate", "--state", "2020-01-01,7000,0,0,0,7.5,1", "--span", "100000",
                        "--every", "0.1", "--forces", "central", "--step", "60", "-q", "--format", "csv"],
                       cwd=HERE, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limited(400))
    rows = p.stdout.count(b"\n") - 1
    if p.returncode != 0 or rows != 1000001:
        fail(f"10^6 rows in 400 MB: exit {p.returncode}, {rows} rows, {p.stderr[:200]!r}")
    # An endless input ends at the bound of a line or of the whole.
    with open("/dev/zero", "rb") as zero:
        p = subprocess.run([program, "tle", "-"], cwd=HERE, env=ENV, stdin=zero, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, preexec_fn=limited(400), timeout=60)
    if p.returncode != 2 or p.stderr != b"satastro: standard input: line 1 is longer than 65536 bytes: not two-line sets\n":
        fail(f"standard input from /dev/zero: exit {p.returncode}, {p.stderr[:200]!r}")
    # The same reader, and bound, for every subcommand that reads two-line sets.
    for args in (["events", "--kind", "node", "--span", "60"], ["passes", "--site", "0,0,0", "--span", "60"],
                 ["look", "--site", "0,0,0", "--span", "60"]):
        with open("/dev/zero", "rb") as zero:
            p = subprocess.run([program] + args + ["--tle", "-"], cwd=HERE, env=ENV, stdin=zero,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limited(400), timeout=60)
        if p.returncode != 2 or not p.stderr.endswith(b"line 1 is longer than 65536 bytes: not two-line sets\n"):
            fail(f"{args[0]} --tle - from /dev/zero: exit {p.returncode}, {p.stderr[:200]!r}")
    p = subprocess.Popen([program, "propagate", "--tle", "-", "--span", "60"], cwd=HERE, env=ENV,
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         preexec_fn=limited(800))
    block = b"\n" * (1 << 20)
    try:
        for _ in range(300):  # 300 MiB of empty lines, or until the program stops reading
            p.stdin.write(block)
    except BrokenPipeError:
        pass
    try:
        p.stdin.close()
    except BrokenPipeError:
        pass
    err = p.stderr.read()
    p.wait(60)
    if p.returncode != 2 or err != b"satastro: standard input: more than 256 MiB, the bound of an input of two-line sets\n":
        fail(f"300 MiB of empty lines: exit {p.returncode}, {err[:200]!r}")
    # The moments of --every are formed as the run goes: 3 * 10^6 of them
    # (465 MB when formed before the run) in 300 MB.
    p = subprocess.run([program, "propagate", "--state", "2020-01-01,7000,0,0,0,7.5,1", "--span", "9",
                        "--every", "3e-6", "--forces", "central", "-q", "-o", "/dev/null"], cwd=HERE, env=ENV,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limited(300))
    if p.returncode != 0 or p.stderr:
        fail(f"3 * 10^6 moments of --every in 300 MB: exit {p.returncode}, {p.stderr[:200]!r}")
    # Memory that runs out is said so, in one line.
    p = subprocess.run([program, "look", "--state", "2020-01-01,7000,0,0,0,7.5,1", "--site", "0,0,0", "--span", "9",
                        "--every", "1e-6", "--forces", "central"], cwd=HERE, env=ENV, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, preexec_fn=limited(300))
    if p.returncode != 1 or p.stdout or not re.fullmatch(rb"satastro: look: out of memory [^\n]*\n", p.stderr):
        fail(f"out of memory: exit {p.returncode}, {p.stderr[:200]!r}")
    print("threads that cannot start, 10^6 rows streamed in 400 MB, 3 * 10^6 moments formed as they come, "
          "out of memory as one line")




def finals2000a_text(first_mjd, days, observed):
    """A finals2000A file of the fixed columns (Bulletin A only): days from
    first_mjd, the first `observed` of them flagged I, the rest P."""
    import datetime
    out = []
    for k in range(days):
        mjd = first_mjd + k
        d = datetime.date(1858, 11, 17) + datetime.timedelta(days=mjd)
        f = "I" if k < observed else "P"
        x, y, dut = 0.1 + 1e-4 * k, 0.3 - 1e-4 * k, 0.05 - 2e-4 * k
        line = [" "] * 134

        def put(first, text):  # text at its 1-based first column
            line[first - 1:first - 1 + len(text)] = text

        put(1, f"{d.year % 100:2d}{d.month:2d}{d.day:2d}")
        put(8, f"{mjd:8.2f}")
        put(17, f)
        put(19, f"{x:9.6f}{0.00002:9.6f}")
        put(38, f"{y:9.6f}{0.00002:9.6f}")
        put(58, f)
        put(59, f"{dut:10.7f}{0.00001:10.7f}")
        put(80, f"{0.5:7.4f}{0.01:7.4f}")
        put(96, f)
        put(98, f"{0.1:9.3f}{0.05:9.3f}")
        put(117, f"{-0.1:9.3f}{0.05:9.3f}")
        line = "".join(line)
        out.append(line)
    return "\n".join(out) + "\n"


def check_data_update(program):
    """satastro data update from a server on 127.0.0.1: a good finals2000A
    and leap-second file brings a moment of 2026 from UT1 = UTC to served
    (the source named in the JSON); a truncated file, a wrong one, a 404 and
    a stalled server each leave the old copies untouched and exit 3 with
    the reason; data status lists the files; --eop none opts out."""
    import http.server
    with open(os.path.join(HERE, "data", "leap-seconds.list"), "rb") as f:
        leap = f.read()
    # 2025-12-01 (MJD 61010) for 400 days, observed for the first 60.
    good = finals2000a_text(61010, 400, 60).encode()
    old = finals2000a_text(59000, 40, 40).encode()  # an old copy, 2020
    files = {"/good/finals2000A.all": good, "/good/leap-seconds.list": leap,
             "/truncated/finals2000A.all": good[:len(good) // 2 + 37],
             "/wrong/finals2000A.all": b"<html><body>Service moved</body></html>\n",
             "/wrong/leap-seconds.list": b"<html><body>Service moved</body></html>\n"}

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            if self.path.startswith("/stall/"):
                self.send_response(200)
                self.send_header("Content-Length", "100000")
                self.end_headers()
                self.wfile.write(b"49")
                self.wfile.flush()
                time.sleep(4)
                return
            body = files.get(self.path)
            if body is None:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"
    try:
        with tempfile.TemporaryDirectory() as data:
            env = dict(ENV, SATASTRO_DATA_DIR=data)
            look = ["look", "--elements", "2026-03-01T00:00:00Z,6778,0.001,51.6,10,20,30", "--site", "48.2,16.37,0.2",
                    "--span", "60", "--every", "60", "--forces", "central", "--format", "json"]

            def run_env(args, timeout=60):
                p = subprocess.run([program] + args, cwd=HERE, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, timeout=timeout)
                return p.returncode, p.stdout.decode(), p.stderr.decode()

            rc, out, err = run_env(look)
            if rc != 0 or json.loads(out.splitlines()[0])["ut1"] != "UTC (no data)":
                fail(f"data_update: before the update: exit {rc}, {out} {err}")
            with open(os.path.join(data, "finals2000A.all"), "wb") as f:
                f.write(old)
            rc, out, err = run_env(look)
            if "held: past the table's end" not in json.loads(out.splitlines()[0])["ut1"]:
                fail(f"data_update: a moment past the old copy is not flagged: {out}")
            for case, want in (("truncated", "does not read"), ("wrong", "does not read"),
                               ("missing", "HTTP 404"), ("stall", "")):
                rc, out, err = run_env(["data", "update", "--eop-url", f"{base}/{case}/finals2000A.all",
                                        "--leap-seconds-url", f"{base}/{case}/leap-seconds.list",
                                        "--timeout", "2"])
                with open(os.path.join(data, "finals2000A.all"), "rb") as f:
                    kept = f.read() == old
                if rc != 3 or want not in err or "the old copy is kept" not in err or not kept:
                    fail(f"data_update: {case}: exit {rc}, old copy kept {kept}, stderr {err!r}")
                if os.path.exists(os.path.join(data, "leap-seconds.list")):
                    fail(f"data_update: {case}: a leap-second file was put in place")
                if [n for n in os.listdir(data) if ".part." in n]:
                    fail(f"data_update: {case}: a partial file was left: {os.listdir(data)}")
            rc, out, err = run_env(["data", "update", "--eop-url", f"{base}/good/finals2000A.all",
                                    "--leap-seconds-url", f"{base}/good/leap-seconds.list", "--format", "json"])
            if rc != 0 or [json.loads(x)["updated"] for x in out.splitlines()] != [True, True]:
                fail(f"data_update: good: exit {rc}, {out} {err}")
            rc, out, err = run_env(look)
            if rc != 0 or json.loads(out.splitlines()[0])["ut1"] != "finals2000A 2026-01-29 (predicted)":
                fail(f"data_update: the moment of 2026 is not served: exit {rc}, {out} {err}")
            rc, out, err = run_env(look + ["--eop", "none"])
            if rc != 0 or json.loads(out.splitlines()[0])["ut1"] != "UTC (no data)":
                fail(f"data_update: --eop none: exit {rc}, {out} {err}")
            rc, out, err = run_env(["data", "status", "--format", "json"])
            rows = [json.loads(x) for x in out.splitlines()]
            if rc != 0 or [r["file"] for r in rows] != ["finals2000A.all", "leap-seconds.list"] or \
                    rows[0]["first"] != "2025-12-01" or rows[0]["observed_to"] != "2026-01-29" or \
                    not all(r["readable"] for r in rows):
                fail(f"data_update: status: exit {rc}, {out} {err}")
    finally:
        server.shutdown()
    print("ok")

CHECKS = {"data_update": check_data_update, "progress": check_progress, "threads": check_threads, "write_errors": check_write_errors,
          "help": check_help, "output_files": check_output_files, "signals": check_signals,
          "streams": check_streams, "limits": check_limits, "expiry_warnings": check_expiry_warnings,
          "tolerance_sets": check_tolerance_sets}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("what", choices=["golden", "bad", "check", "update", "names"])
    ap.add_argument("name", nargs="?")
    a = ap.parse_args()
    if a.what == "golden":
        golden(a.program, a.name)
    elif a.what == "bad":
        bad(a.program, a.name)
    elif a.what == "names":
        for name in table(a.name + ".cases"):
            print(name)
    elif a.what == "check":
        CHECKS[a.name](a.program)
    else:
        update(a.program)


if __name__ == "__main__":
    main()
