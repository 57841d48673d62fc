#!/usr/bin/env python3
"""A raw socket client writing the transport's exact bytes: a multipart message
with a JSON part and a 4x2 three-channel image (38-character boundary without
leading hyphens, "-matinfo" description), sent once byte by byte, once in random
pieces and once coalesced with a JSON request in one write. Reads the three
answers and prints each task id it got back."""
import random
import socket
import sys

port = int(sys.argv[1])
B = b"-" * 24 + b"tcpservreactor"


def part(name, ctype, content):
    return (B + b"\r\nContent-Disposition: form-data; name=\"" + name + b"\"\r\nContent-Type: " + ctype +
            b"\r\n\r\n" + content + b"\r\n")


def multipart(task):
    pixels = bytes((i * 11) % 256 for i in range(4 * 2 * 3))
    desc = b'{"channels":3,"data_type":"data_type","datakey":"K","size_height":2,"size_width":4}'
    body = (part(b"meta", b"application/json", b'{"cam":1}') + part(b"K-matinfo", b"application/json", desc) +
            part(b"K", b"application/octet-stream", pixels) + B + b"\r\n")
    head = (b"POST /yurv2/camera/pic HTTP/1.1\r\nUser-Agent: " + task + b"\r\nContent-Type: multipart/form-data;boundary=" +
            B + b"\r\nContent-Length: " + str(len(body)).encode() + b"\r\n\r\n")
    return head + body


def json_request(task):
    body = b'{"raw":true}'
    return (b"POST /inline/bymain/raw HTTP/1.1\r\nUser-Agent: " + task + b"\r\nContent-Type: application/json\r\n"
            b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)


def read_answers(sock, count):
    data = b""
    ids = []
    while len(ids) < count:
        end = data.find(b"\r\n\r\n")
        if end >= 0:
            head = data[:end].decode()
            length = 0
            task = ""
            for line in head.split("\r\n"):
                if line.startswith("Content-Length:"):
                    length = int(line.split(":", 1)[1])
                if line.startswith("User-Agent:"):
                    task = line.split(":", 1)[1].strip()
            if len(data) >= end + 4 + length:
                ids.append(task)
                data = data[end + 4 + length:]
                continue
        more = sock.recv(65536)
        if not more:
            break
        data += more
    return ids


rng = random.Random(7)
s = socket.create_connection(("127.0.0.1", port), timeout=10)
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
msg = multipart(b"raw-1")
for i in range(len(msg)):
    s.sendall(msg[i:i + 1])
msg = multipart(b"raw-2")
pos = 0
while pos < len(msg):
    n = rng.randint(1, 40)
    s.sendall(msg[pos:pos + n])
    pos += n
s.sendall(multipart(b"raw-3") + json_request(b"raw-4"))
for task in read_answers(s, 4):
    print(task)
s.close()
