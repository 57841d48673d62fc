#!/usr/bin/env python3
"""Python's http.client as a client of the server reactor: one JSON request with
the task id in User-Agent; prints the status, the echoed User-Agent and the body."""
import http.client
import json
import sys

port = int(sys.argv[1])
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
body = json.dumps({"from": "python", "n": 5}, separators=(",", ":"))
conn.request("POST", "/inline/bymain/status", body=body,
             headers={"User-Agent": "py-task-1", "Content-Type": "application/json"})
resp = conn.getresponse()
print(resp.status)
print(resp.getheader("User-Agent"))
print(resp.read().decode("utf-8"))
conn.close()
