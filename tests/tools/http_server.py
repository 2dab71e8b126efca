#!/usr/bin/env python3
"""A small HTTP server for the tests: files from one folder, on 127.0.0.1 only.

Start:  http_server.py --root DIR [--control FILE] [--log FILE] [--port-file FILE]

It binds a free port on 127.0.0.1, prints the port number on the first line of
its standard output (and writes it to --port-file when given), and serves the
files of DIR with Range support (206, and 416 for a range past the end).
It ends by itself when its standard input closes, so a test that dies
cannot leave it behind.

Behaviour per path comes from the control file, read again on every request:
a JSON object that maps a request path ("/big.bin") to a list of behaviours.
The first request of that path uses the first entry, the second request the
second entry, and so on; requests past the end of the list are served
normally. A single object instead of a list applies to every request.
Keys of a behaviour (all optional; {} means serve normally):
  "status": N          answer N with a short text body (404, 500, ...)
  "refuse_range": true answer 416 when the request has a Range header
  "ignore_range": true answer 200 with the whole file, ignoring any Range
  "drop_after": N      promise the whole answer, send N body bytes, hang up
  "stall_after": N     send N body bytes, then send nothing more until the
                       client gives up (or "stall_seconds", default 3600)
  "trickle": N         send the body at about N bytes a second
  "body": "text"       serve this text instead of a file
  "no_length": true    send no Content-Length: the body ends when the
                       connection closes

Each request is recorded as one JSON line in the --log file, written before
the answer's body: {"n", "method", "path", "query", "range", "status",
"headers"}; "query" is what follows the path's "?", or null.
"""

import argparse
import http.server
import json
import os
import re
import socket
import socketserver
import sys
import threading
import time

RANGE_RE = re.compile(r"^bytes=(\d*)-(\d*)$")


class State:
    def __init__(self, root, control, log):
        self.root = os.path.realpath(root)
        self.control = control
        self.log = log
        self.lock = threading.Lock()
        self.counts = {}
        self.total = 0

    def behaviour(self, path):
        with self.lock:
            index = self.counts.get(path, 0)
            self.counts[path] = index + 1
            self.total += 1
            number = self.total
        rules = {}
        if self.control and os.path.exists(self.control):
            try:
                with open(self.control, "r", encoding="utf-8") as f:
                    rules = json.load(f)
            except (OSError, ValueError):
                rules = {}
        rule = rules.get(path, {})
        if isinstance(rule, list):
            rule = rule[index] if index < len(rule) else {}
        return number, rule

    def record(self, entry):
        if not self.log:
            return
        line = json.dumps(entry, sort_keys=True) + "\n"
        with self.lock:
            with open(self.log, "a", encoding="utf-8") as f:
                f.write(line)
                f.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "kv3-test-server"
    sys_version = ""

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def answer(self, send_body):
        state = self.server.state
        path = self.path.split("?", 1)[0]
        number, rule = state.behaviour(path)
        range_header = self.headers.get("Range")
        entry = {
            "n": number,
            "method": self.command,
            "path": path,
            "query": self.path.split("?", 1)[1] if "?" in self.path else None,
            "range": range_header,
            "headers": {k.lower(): v for k, v in self.headers.items()},
        }

        if "status" in rule:
            status = int(rule["status"])
            body = ("status %d\n" % status).encode()
            entry["status"] = status
            state.record(entry)
            self.send_simple(status, body, send_body)
            return

        if "body" in rule:
            data = rule["body"].encode()
            size = len(data)
            source = None
        else:
            full = os.path.realpath(os.path.join(state.root, path.lstrip("/")))
            if not full.startswith(state.root + os.sep) or not os.path.isfile(full):
                entry["status"] = 404
                state.record(entry)
                self.send_simple(404, b"not found\n", send_body)
                return
            data = None
            size = os.path.getsize(full)
            source = full

        start, end = 0, size  # end is exclusive
        status = 200
        if range_header and not rule.get("ignore_range"):
            if rule.get("refuse_range"):
                entry["status"] = 416
                state.record(entry)
                self.send_simple(416, b"range refused\n", send_body,
                                 {"Content-Range": "bytes */%d" % size})
                return
            m = RANGE_RE.match(range_header.strip())
            if m and (m.group(1) or m.group(2)):
                if m.group(1):
                    start = int(m.group(1))
                    if m.group(2):
                        end = min(int(m.group(2)) + 1, size)
                else:
                    start = max(size - int(m.group(2)), 0)
                if start >= size or start >= end:
                    entry["status"] = 416
                    state.record(entry)
                    self.send_simple(416, b"range not satisfiable\n", send_body,
                                     {"Content-Range": "bytes */%d" % size})
                    return
                status = 206

        entry["status"] = status
        state.record(entry)
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if not rule.get("no_length"):
            self.send_header("Content-Length", str(end - start))
        self.send_header("Accept-Ranges", "bytes")
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end - 1, size))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        if not send_body:
            return
        self.wfile.flush()
        self.send_body(source, data, start, end, rule)

    def send_simple(self, status, body, send_body, extra=None):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.close_connection = True
        if send_body:
            self.wfile.write(body)

    def send_body(self, source, data, start, end, rule):
        limit = end
        if "drop_after" in rule:
            limit = min(end, start + int(rule["drop_after"]))
        if "stall_after" in rule:
            limit = min(end, start + int(rule["stall_after"]))
        trickle = int(rule.get("trickle", 0))
        sock = self.connection
        try:
            if trickle > 0:
                self.send_trickled(source, data, start, limit, trickle)
            elif source is not None:
                with open(source, "rb") as f:
                    offset = start
                    while offset < limit:
                        sent = sock.sendfile(f, offset, limit - offset)
                        if sent == 0:
                            break
                        offset += sent
            else:
                sock.sendall(data[start:limit])
            if "stall_after" in rule:
                deadline = time.monotonic() + float(rule.get("stall_seconds", 3600))
                while time.monotonic() < deadline:
                    time.sleep(0.05)
                    if self.peer_gone(sock):
                        break
        except OSError:
            pass

    def send_trickled(self, source, data, start, limit, per_second):
        step = max(per_second // 20, 1)
        offset = start
        f = open(source, "rb") if source is not None else None
        try:
            while offset < limit:
                n = min(step, limit - offset)
                if f is not None:
                    f.seek(offset)
                    chunk = f.read(n)
                else:
                    chunk = data[offset:offset + n]
                self.connection.sendall(chunk)
                offset += n
                time.sleep(0.05)
        finally:
            if f is not None:
                f.close()

    @staticmethod
    def peer_gone(sock):
        try:
            sock.setblocking(False)
            try:
                return sock.recv(1, socket.MSG_PEEK) == b""
            except BlockingIOError:
                return False
            finally:
                sock.setblocking(True)
        except OSError:
            return True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def watch_stdin():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    except OSError:
        pass
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--control", default="")
    parser.add_argument("--log", default="")
    parser.add_argument("--port-file", default="")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.state = State(args.root, args.control, args.log)
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".part"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.port_file)
    sys.stdout.write("%d\n" % port)
    sys.stdout.flush()
    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(poll_interval=0.1)


if __name__ == "__main__":
    main()
