#!/usr/bin/env python3
"""A stand-in data-package server on 127.0.0.1, for the download's tests
and for trying the download by hand.

    python3 tests/support/pts_server.py [--tls CERT KEY] [--package FILE --version V]

The port, chosen by the system, is the first line printed. The server
answers each POST whose body is the four lines

    {
    "version": V,
    "offset": O
    }

(Content-Type application/octet-stream) with the reply the game reads: the
marker 0xAF173990 and the length N of the configuration text (both 32-bit
little-endian), the text (status, version, size, crc) and the package's
bytes from offset O on. Commands on standard input, one a line, each
answered with a line:

    set {JSON}   change the reply (keys below); answers "ok"
    reset        the reply as at start, no requests recorded; "ok"
    requests     the count of requests so far, then one line for each
    quit         ends the server (so does the end of standard input)

Keys of set (each also a command-line option of the same name, with
dashes): package (a file), version, status ("newVersion", "noNewVersion",
any other text, or null for none), marker, crc, size, n (the N of the
prefix, whatever text follows), text (the whole configuration text),
close_after (bytes sent before the connection is closed), cut (["prefix",
k], ["text", k] or ["package", k]: closed after k bytes of that part of
the reply), trickle (seconds
between single bytes), http_status (an error page with this status),
silent (read the request and never answer).
"""

import argparse
import json
import os
import socketserver
import ssl
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MARKER = 0xAF173990
LIFETIME = 600.0  # the server ends by itself after this many seconds

state_lock = threading.Lock()
state = {
    "package": b"",
    "version": 1,
    "status": "newVersion",
    "marker": MARKER,
    "crc": None,
    "size": None,
    "n": None,
    "text": None,
    "close_after": None,
    "cut": None,
    "trickle": None,
    "http_status": None,
    "silent": False,
}
requests = []
initial_state = {}
stopping = threading.Event()


def apply_settings(settings):
    with state_lock:
        for key, value in settings.items():
            if key not in state:
                raise KeyError(key)
            if key == "package":
                with open(value, "rb") as f:
                    value = f.read()
            state[key] = value


def parse_body(body):
    """The version and offset of a well-formed body, else None."""
    try:
        text = body.decode("ascii")
    except UnicodeDecodeError:
        return None
    lines = text.split("\n")
    if len(lines) != 5 or lines[0] != "{" or lines[3] != "}" or lines[4] != "":
        return None
    if not lines[1].startswith('"version": ') or not lines[1].endswith(","):
        return None
    if not lines[2].startswith('"offset": '):
        return None
    try:
        version = int(lines[1][len('"version": '):-1])
        offset = int(lines[2][len('"offset": '):])
    except ValueError:
        return None
    if offset < 0:
        return None
    return version, offset


def build_reply(s, offset):
    """The reply's bytes and where its text and package parts start."""
    package = s["package"]
    if s["text"] is not None:
        text = s["text"].encode("latin-1")
    else:
        lines = []
        if s["status"] is not None:
            lines.append('status = "%s"' % s["status"])
        lines.append("version = %d" % s["version"])
        lines.append("size = %d" % (s["size"] if s["size"] is not None else len(package)))
        crc = s["crc"] if s["crc"] is not None else zlib.crc32(package)
        lines.append("crc = %d" % crc)
        text = ("\n".join(lines) + "\n").encode("ascii")
    n = s["n"] if s["n"] is not None else len(text)
    reply = struct.pack("<II", s["marker"] & 0xFFFFFFFF, n & 0xFFFFFFFF) + text
    if s["status"] == "newVersion" or s["text"] is not None:
        reply += package[offset:]
    return reply, {"prefix": 0, "text": 8, "package": 8 + len(text)}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, entry):
        with state_lock:
            requests.append(entry)

    def refuse(self, code, entry):
        self.record(entry)
        body = b"refused\n"
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.refuse(405, {"method": "GET", "path": self.path, "valid": 0})

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if 0 <= length <= 65536 else b""
        parsed = parse_body(body)
        entry = {
            "method": "POST",
            "path": self.path,
            "type": self.headers.get("Content-Type", ""),
            "version": parsed[0] if parsed else -1,
            "offset": parsed[1] if parsed else -1,
            "range": 1 if "Range" in self.headers else 0,
        }
        entry["valid"] = 1 if parsed and entry["type"] == "application/octet-stream" else 0
        if not entry["valid"]:
            self.refuse(400, entry)
            return
        self.record(entry)
        with state_lock:
            s = dict(state)
        if s["silent"]:
            stopping.wait(LIFETIME)
            return
        if s["http_status"]:
            page = b"<html><body><h1>Internal error</h1></body></html>\n"
            self.send_response(s["http_status"])
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(page)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(page)
            return
        reply, parts = build_reply(s, entry["offset"])
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(reply)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        if s["close_after"] is not None:
            reply = reply[: s["close_after"]]
        if s["cut"] is not None:
            reply = reply[: parts[s["cut"][0]] + s["cut"][1]]
        try:
            if s["trickle"]:
                for i in range(len(reply)):
                    if stopping.is_set():
                        break
                    self.wfile.write(reply[i : i + 1])
                    self.wfile.flush()
                    time.sleep(s["trickle"])
            else:
                self.wfile.write(reply)
                self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    tls = None

    def finish_request(self, request, client_address):
        if self.tls is not None:
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return  # the client refused the certificate
        try:
            self.RequestHandlerClass(request, client_address, self)
        except OSError:
            pass


def read_commands(server):
    for line in sys.stdin:
        command, _, argument = line.strip().partition(" ")
        try:
            if command == "set":
                apply_settings(json.loads(argument))
                answer = "ok"
            elif command == "reset":
                with state_lock:
                    state.update(initial_state)
                    requests.clear()
                answer = "ok"
            elif command == "requests":
                with state_lock:
                    rows = [" ".join("%s=%s" % item for item in entry.items()) for entry in requests]
                answer = "\n".join([str(len(rows))] + rows)
            elif command == "quit":
                break
            else:
                answer = "error unknown command"
        except (KeyError, ValueError, OSError) as error:
            answer = "error %s" % error
        print(answer, flush=True)
    stopping.set()
    server.shutdown()


def main():
    parser = argparse.ArgumentParser(description="stand-in data-package server")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    for key in ("package", "status", "text"):
        parser.add_argument("--" + key.replace("_", "-"))
    for key in ("version", "marker", "crc", "size", "n", "close_after", "http_status"):
        parser.add_argument("--" + key.replace("_", "-"), type=int)
    parser.add_argument("--trickle", type=float)
    parser.add_argument("--silent", action="store_true", default=None)
    arguments = parser.parse_args()
    apply_settings({k: v for k, v in vars(arguments).items() if k != "tls" and v is not None})
    initial_state.update(state)

    server = Server(("127.0.0.1", 0), Handler)
    if arguments.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(arguments.tls[0], arguments.tls[1])
        server.tls = context
    print(server.server_address[1], flush=True)
    threading.Thread(target=read_commands, args=(server,), daemon=True).start()
    threading.Timer(LIFETIME, server.shutdown).start()
    server.serve_forever(poll_interval=0.05)
    stopping.set()
    server.server_close()
    # Threads still trickling or holding a silent request are daemons.
    sys.stdout.flush()

    os._exit(0)


if __name__ == "__main__":
    main()
