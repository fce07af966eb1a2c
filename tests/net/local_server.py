#!/usr/bin/env python3
"""A small HTTP server for the internet tests, on 127.0.0.1 only.

usage: local_server.py FOLDER
Serves the files of FOLDER and prints the port it listens on as its first line. Besides the files:
  /cut/N/TOTAL   announces TOTAL bytes, sends the first N of the test pattern (byte i is i % 251), then closes
  /headers       answers with the request's headers, one "Name: value" line each
  /gone          404 with an HTML page as its body
"""
import http.server
import os
import sys


def pattern(count):
    return bytes(i % 251 for i in range(count))


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_bytes(self, status, body, length=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        parts = self.path.split("/")
        if len(parts) == 4 and parts[1] == "cut":
            self.send_bytes(200, pattern(int(parts[2])), int(parts[3]))
            self.close_connection = True
            return
        if self.path == "/headers":
            self.send_bytes(200, "".join(f"{k}: {v}\n" for k, v in self.headers.items()).encode())
            return
        if self.path == "/gone":
            self.send_bytes(404, b"<html><body>Not Found</body></html>")
            return
        super().do_GET()


def main():
    folder = sys.argv[1]
    handler = lambda *a, **k: Handler(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
