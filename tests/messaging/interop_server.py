#!/usr/bin/env python3
"""A peer nobody here wrote the framing of: Python's http.server, answering the
transport's requests. It speaks HTTP/1.1 (the 1.0 status line is not one the
transport reads), echoes the request's User-Agent (the task id travels there)
and always sends Content-Length. Prints its port, then serves until killed."""
import json
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer


class Echo(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        try:
            result = json.loads(body.decode("utf-8")) if body else {}
        except ValueError:
            result = {"unparsed": len(body)}
        answer = json.dumps({"code": 0, "msg": "OK", "result": {"echo": result, "path": self.path}},
                            separators=(",", ":"), sort_keys=True).encode("utf-8")
        self.send_response(200)
        self.send_header("User-Agent", self.headers.get("User-Agent", ""))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)
        self.wfile.flush()

    def log_message(self, *args):
        pass


server = HTTPServer(("127.0.0.1", 0), Echo)
print(server.server_address[1], flush=True)
server.serve_forever()
