#!/usr/bin/env python3
"""A stand-in for the plant's update-package server, for tests and the demo.

Serves a folder over HTTP on loopback. A folder's listing has the form of an
automatic index page: one line per entry, the name ("name/" for a folder)
followed by a blank-padded date and size, lines ending in CR LF, between <hr>
tags. A folder holding "index.html" is listed by that file as it is, so that
tests can serve any listing (cycles, hostile names).

Faults for tests, by file name (repeatable):
  --truncate NAME  announce the whole size, send half the body, close
  --no-length NAME send the body without a Content-Length
  --oversize NAME  announce the whole size and send twice as much
  --slow-folders MS  every folder listing below /monitor/ answers MS ms late

Prints "listening <port>" once it accepts connections.

Each line on standard input serves again, without a restart: the line holds
the arguments of a start (--root and the faults; not --bind or --port), one
argument per tab, and "serving <root>" is printed once they apply, or
"refused: <reason>". Starting the interpreter anew takes seconds of CPU here
and tens of seconds on a busy machine, where a test that restarted the server
for each case ran out of time.
"""
import argparse
import email.utils
import html
import http.server
import os
import sys
import threading
import time
import urllib.parse


def listing(path, title):
    lines = ['<html>', '<head><title>Index of %s</title></head>' % html.escape(title), '<body>',
             '<h1>Index of %s</h1><hr><pre><a href="../">../</a>' % html.escape(title)]
    for name in sorted(os.listdir(path)):
        full = os.path.join(path, name)
        shown = name + '/' if os.path.isdir(full) else name
        size = '-' if os.path.isdir(full) else str(os.path.getsize(full))
        date = time.strftime('%d-%b-%Y %H:%M', time.gmtime(os.path.getmtime(full)))
        link = '<a href="%s">%s</a>' % (urllib.parse.quote(shown), html.escape(shown))
        lines.append(link + ' ' * max(1, 51 - len(shown)) + date + size.rjust(20))
    lines += ['</pre><hr></body>', '</html>', '']
    return '\r\n'.join(lines).encode('utf-8')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, fmt, *args):
        sys.stderr.write('updateserver: ' + (fmt % args) + '\n')

    def do_GET(self):
        # One request is answered under the settings it came in with.
        root, opts = self.server.settings
        rel = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        full = os.path.realpath(os.path.join(root, rel.lstrip('/')))
        if full != root and not full.startswith(root + os.sep):
            return self.send_error(404)
        if os.path.isdir(full):
            if opts.slow_folders > 0 and rel.strip('/') != 'monitor':
                time.sleep(opts.slow_folders / 1000.0)
            index = os.path.join(full, 'index.html')
            if os.path.isfile(index):
                with open(index, 'rb') as f:
                    body = f.read()
            else:
                body = listing(full, rel)
            return self.send_body(body, 'text/html')
        if not os.path.isfile(full):
            return self.send_error(404)
        with open(full, 'rb') as f:
            body = f.read()
        name = os.path.basename(full)
        if name in opts.truncate:
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.send_header('Connection', 'close')
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if name in opts.no_length:
            self.send_response(200)
            self.send_header('Connection', 'close')
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True
            return
        if name in opts.oversize:
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.send_header('Connection', 'close')
            self.end_headers()
            self.wfile.write(body + body)
            self.close_connection = True
            return
        self.send_body(body, 'application/octet-stream')

    def send_body(self, body, kind):
        self.send_response(200)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Last-Modified', email.utils.formatdate(usegmt=True))
        self.end_headers()
        self.wfile.write(body)


def take_orders(server, parser):
    for line in sys.stdin:
        try:
            opts = parser.parse_args(line.rstrip('\r\n').split('\t'))
        except (SystemExit, argparse.ArgumentError):
            print('refused: not a start\'s arguments', flush=True)
            continue
        if not os.path.isdir(opts.root):
            print('refused: no folder %s' % opts.root, flush=True)
            continue
        server.settings = (os.path.realpath(opts.root), opts)
        print('serving %s' % opts.root, flush=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--root', required=True, help='folder served as /')
    p.add_argument('--bind', default='127.0.0.1')
    p.add_argument('--port', type=int, default=10440)
    p.add_argument('--truncate', action='append', default=[])
    p.add_argument('--no-length', action='append', default=[])
    p.add_argument('--oversize', action='append', default=[])
    p.add_argument('--slow-folders', type=int, default=0)
    opts = p.parse_args()
    server = http.server.ThreadingHTTPServer((opts.bind, opts.port), Handler)
    server.settings = (os.path.realpath(opts.root), opts)
    print('listening %d' % server.server_address[1], flush=True)
    threading.Thread(target=take_orders, args=(server, p), daemon=True).start()
    server.serve_forever()


if __name__ == '__main__':
    main()
