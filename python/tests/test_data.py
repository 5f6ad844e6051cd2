"""satastro.data: the update of the data directory from a server on
127.0.0.1 (a good pair of files, then a 404 that keeps them), its status,
and the cached table serving a moment of 2026."""

import http.server
import importlib.util
import os
import threading

import numpy as np
import pytest

import satastro as sa

HERE = os.path.dirname(os.path.abspath(__file__))
CLI = os.path.join(HERE, "..", "..", "tests", "cli")


def finals_text():
    spec = importlib.util.spec_from_file_location("cli_run", os.path.join(CLI, "run.py"))
    run = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(run)
    return run.finals2000a_text(61010, 400, 60).encode()


@pytest.fixture(scope="module")
def server():
    with open(os.path.join(CLI, "data", "leap-seconds.list"), "rb") as f:
        files = {"/finals2000A.all": finals_text(), "/leap-seconds.list": f.read()}

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            body = files.get(self.path)
            if body is None:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=s.serve_forever, daemon=True).start()
    yield f"http://127.0.0.1:{s.server_address[1]}"
    s.shutdown()


def test_update_status_and_the_cached_table(server, tmp_path):
    d = str(tmp_path)
    assert sa.data.eop(d) is None
    done = sa.data.update(f"{server}/finals2000A.all", f"{server}/leap-seconds.list", directory=d)
    assert [x["updated"] for x in done] == [True, True]
    status = sa.data.status(d)
    assert [s["file"] for s in status] == ["finals2000A.all", "leap-seconds.list"]
    assert all(s["readable"] for s in status) and status[0]["first_mjd"] == 61010
    t = sa.Time.parse("2026-03-01T00:00:00Z")
    v = sa.data.eop(d).at(t)
    assert v.predicted and not v.held
    with pytest.raises(ValueError, match=r"finals2000A.all: the download from .*/gone failed \(the server answered "
                                         r"HTTP 404\); the old copy is kept"):
        sa.data.update(f"{server}/gone", f"{server}/leap-seconds.list", directory=d)
    assert sa.data.status(d)[0]["readable"]
    with pytest.raises(ValueError, match="timeout_s = 0"):
        sa.data.update(directory=d, timeout_s=0)
