#!/usr/bin/env python3
# make_packs.py -- lays out the page's resources: what the game needs to start
# and what follows in the background.
#
#   make_packs.py RES WEB_MUSIC OUT
#
# RES is a desktop build's data/res, WEB_MUSIC its music at the browser's
# quality (data/web). A folder without music goes as its archive (<folder>.am);
# a folder with music (title, game, roll) goes as loose files, since an archive
# serves every file of its folder and the music must come on its own.
#   OUT/start/data/res/...   preloaded into zorvatto.data: the logo, the title,
#                            the pause menu, the system sounds
#   OUT/zorvatto-NAME.pack   the rest, in the order the page fetches them: each
#                            the files laid end to end
#   OUT/resource_packs_index.js  Module.resourcePacks: for each pack its file,
#                            size, SHA-256 and members (path, offset, size)
import hashlib
import json
import os
import shutil
import sys

MUSIC = {"title/title.ogg", "game/bgmstage.ogg", "game/bgmspd.ogg", "game/bgmstagei.ogg",
         "game/bgmboss.ogg", "game/bgmbonus.ogg", "roll/roll.ogg"}
START = ["orvel.ovl", "circle", "system", "fps", "pause", "title"]
# The background packs, most wanted first: the title's music, the screens of
# the title menu, the game's pictures and sounds, then the rest of the music.
PACKS = [
    ("music-title", ["title/title.ogg"]),
    ("screens", ["config", "options", "score", "replay", "listen", "roll"]),
    ("game", ["game"]),
    ("music-stage", ["game/bgmstage.ogg"]),
    ("music-spd", ["game/bgmspd.ogg"]),
    ("music-stagei", ["game/bgmstagei.ogg"]),
    ("music-boss", ["game/bgmboss.ogg"]),
    ("music-roll", ["roll/roll.ogg"]),
    ("music-bonus", ["game/bgmbonus.ogg"]),
]


def members(res, music, item):
    """(path under data/res, source file) for one item of a pack."""
    if item in MUSIC:
        return [(item, os.path.join(music, item))]
    source = os.path.join(res, item)
    if os.path.isfile(source):
        return [(item, source)]
    if not any(m.startswith(item + "/") for m in MUSIC):
        return [(item + ".am", source + ".am")]
    found = []
    for name in sorted(os.listdir(source)):
        path = item + "/" + name
        if path not in MUSIC and os.path.isfile(os.path.join(source, name)):
            found.append((path, os.path.join(source, name)))
    return found


def main():
    res, music, out = sys.argv[1:4]
    covered = set(START) | {i.split("/")[0] for _, items in PACKS for i in items}
    missing = [n for n in os.listdir(res) if os.path.isdir(os.path.join(res, n)) and n not in covered]
    if missing:
        sys.exit(f"make_packs: no pack holds data/res/{', '.join(missing)}")
    start = os.path.join(out, "start")
    shutil.rmtree(start, ignore_errors=True)
    for item in START:
        for path, source in members(res, music, item):
            target = os.path.join(start, "data", "res", path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(source, target)
    index = []
    for name, items in PACKS:
        data = bytearray()
        files = []
        for item in items:
            for path, source in members(res, music, item):
                with open(source, "rb") as f:
                    body = f.read()
                files.append(["data/res/" + path, len(data), len(body)])
                data += body
        file = f"zorvatto-{name}.pack"
        target = os.path.join(out, file)
        old = open(target, "rb").read() if os.path.exists(target) else None
        if old != data:
            with open(target, "wb") as f:
                f.write(data)
        index.append({"name": name, "file": file, "size": len(data),
                      "sha256": hashlib.sha256(data).hexdigest(), "files": files})
    text = ("// Written by web/make_packs.py: the resources the page fetches after the start.\n"
            "Module.resourcePacks = " + json.dumps(index, indent=1) + ";\n")
    target = os.path.join(out, "resource_packs_index.js")
    if not os.path.exists(target) or open(target).read() != text:
        with open(target, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
