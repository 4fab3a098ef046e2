#!/usr/bin/env python3
# serve.py -- serves a browser build as a web server should: the compressed
# copies the build wrote (NAME.br, NAME.gz) with Content-Encoding to browsers
# that accept them, the right types (application/wasm streams compilation),
# and Cache-Control: no-cache with Last-Modified and an ETag (a hash of the
# bytes sent), so a revalidation of an unchanged file is a 304 (by the tag
# when the browser sends it, else by the date). Each reply's path and body size go to the log, one
# "sent PATH BYTES" line each, so a test can add up what crossed the network.
# Usage: serve.py DIR PORT LOG
import hashlib
import http.server
import os
import sys
from email.utils import parsedate_to_datetime


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json", ".pack": "application/octet-stream",
                      ".data": "application/octet-stream"}

    def send_head(self):
        path = self.translate_path(self.path)
        if not os.path.isfile(path):
            return super().send_head()
        accepted = self.headers.get("Accept-Encoding", "")
        chosen, coding = path, None
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            if name in accepted and os.path.isfile(path + suffix):
                chosen, coding = path + suffix, name
                break
        body = open(chosen, "rb")
        stat = os.fstat(body.fileno())
        tag = '"' + hashlib.sha256(body.read()).hexdigest()[:20] + '"'
        body.seek(0)
        if self.unchanged(tag, stat.st_mtime):
            body.close()
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            self.log_sent(0)
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if self.command == "GET":
            self.log_sent(stat.st_size)
        return body

    # The browser's copy is current: by its tag when it sends one, else by its date.
    def unchanged(self, tag, mtime):
        if "If-None-Match" in self.headers:
            return tag in self.headers["If-None-Match"]
        since = self.headers.get("If-Modified-Since")
        try:
            return since is not None and int(mtime) <= parsedate_to_datetime(since).timestamp()
        except (TypeError, ValueError):
            return False

    def log_sent(self, size):
        with open(self.server.sent_log, "a") as log:
            log.write(f"sent {self.path.split('?')[0]} {size}\n")

    def log_message(self, format, *args):
        pass


def main():
    folder, port, log = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    os.chdir(folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.sent_log = log
    server.serve_forever()


if __name__ == "__main__":
    main()
