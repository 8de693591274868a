"""A real HTTP server on loopback for the report tests: it records every request and answers
at once (200 or 404), slowly or never. Tests start and stop it themselves:

    with ReportServer() as server:
        base = server.url("/safei18n/")     # http://localhost:PORT/safei18n/
        ...
        server.wait_for(1)                  # the recorded request targets

Requests are served on threads of their own for at most LIFETIME seconds; stop() ends the
server and drops connections still held open, so nothing outlives the test.
"""
import socket
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LIFETIME = 600


class ReportServer:
    OK, NOT_FOUND, SLOW, NEVER = "ok", "not found", "slow", "never"

    def __init__(self, answer=OK, slow_seconds=2.0):
        self.answer = answer
        self.slow_seconds = slow_seconds
        self.requests = []  # (monotonic time, target)
        self.on_request = None  # called with each target as it arrives, before the answer
        self._lock = threading.Lock()
        self._stopped = threading.Event()
        self._server = ThreadingHTTPServer(("127.0.0.1", 0), self._handler_class())
        self._server.daemon_threads = True
        self._server.timeout = 0.2
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def url(self, path="/"):
        # "localhost", not "127.0.0.1": Wine's urlmon takes a file extension from the whole of
        # an address like http://127.0.0.1:PORT/x and fails it before sending anything.
        return f"http://localhost:{self.port}{path}"

    def targets(self):
        with self._lock:
            return [target for _, target in self.requests]

    def wait_for(self, count, timeout=15.0):
        """The targets once count requests arrived, or those that did by the timeout."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and len(self.targets()) < count:
            time.sleep(0.05)
        return self.targets()

    def stop(self):
        self._stopped.set()
        if self._thread.is_alive():
            self._thread.join(5)
        self._server.server_close()

    def _serve(self):
        end = time.monotonic() + LIFETIME
        while not self._stopped.is_set() and time.monotonic() < end:
            self._server.handle_request()

    def _handler_class(self):
        owner = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def do_GET(self):
                with owner._lock:
                    owner.requests.append((time.monotonic(), self.path))
                if owner.on_request:
                    owner.on_request(self.path)
                if owner.answer == ReportServer.NEVER:
                    owner._stopped.wait(LIFETIME)
                    return
                if owner.answer == ReportServer.SLOW:
                    owner._stopped.wait(owner.slow_seconds)
                status = 404 if owner.answer == ReportServer.NOT_FOUND else 200
                body = b"ok" if status == 200 else b"not found"
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", "text/html")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError, socket.timeout):
                    pass

            def log_message(self, *args):
                pass

        return Handler
