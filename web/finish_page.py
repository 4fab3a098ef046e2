#!/usr/bin/env python3
# finish_page.py -- the last step of the browser build: the service worker
# with this build's version and files, and compressed copies for the server.
#
#   finish_page.py OUT SERVICE_WORKER_TEMPLATE [--no-compress]
#
# The version is a hash of every file the page uses, so any change of the
# game, the page or a resource makes a new one (and a new offline cache).
# Beside each file that compresses by more than a twentieth go NAME.gz
# (gzip -9) and, where the brotli program is installed, NAME.br; a server
# sends them with Content-Encoding to browsers that accept it.
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

SHELL = ["zorvatto.html", "page.js", "zorvatto.js", "zorvatto.wasm", "zorvatto.data",
         "zorvatto.webmanifest", "zorvatto-192.png", "zorvatto-512.png"]


def page_files(out):
    with open(os.path.join(out, "resource_packs_index.js")) as f:
        text = f.read()
    packs = json.loads(text[text.index("["):text.rindex("]") + 1])
    return SHELL + [pack["file"] for pack in packs]


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def up_to_date(path, copy):
    return os.path.exists(copy) and os.path.getmtime(copy) >= os.path.getmtime(path)


def compress(out, name):
    path = os.path.join(out, name)
    brotli = shutil.which("brotli")
    if up_to_date(path, path + ".gz") and (not brotli or up_to_date(path, path + ".br")):
        return
    with open(path, "rb") as f:
        data = f.read()
    # A quick look first: what gzip cannot shrink (the music, the PNGs) brotli cannot either.
    if len(gzip.compress(data, compresslevel=1)) >= len(data) * 0.95:
        for copy in (path + ".gz", path + ".br"):
            if os.path.exists(copy):
                os.remove(copy)
        return
    squeezed = gzip.compress(data, compresslevel=9, mtime=0)
    if len(squeezed) < len(data) * 0.95:
        write_if_changed(path + ".gz", squeezed)
        os.utime(path + ".gz")
    if brotli:
        squeezed = subprocess.run([brotli, "-c", "-q", "11", path], check=True, capture_output=True).stdout
        write_if_changed(path + ".br", squeezed)
        os.utime(path + ".br")


def main():
    out, template = sys.argv[1:3]
    squeeze = "--no-compress" not in sys.argv[3:]
    files = page_files(out)
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(out, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    with open(template) as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    write_if_changed(os.path.join(out, "zorvatto-sw.js"), worker.encode())
    for name in files + ["zorvatto-sw.js"] if squeeze else []:
        compress(out, name)


if __name__ == "__main__":
    main()
