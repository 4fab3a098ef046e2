#!/usr/bin/env python3
"""slow_clients.py -- holds slow and idle connections open against a server
while a normal client reads a page over and over, and says how the normal
client fared.

  slow_clients.py URL [--slow N] [--idle N] [--seconds S] [--addresses K]
                      [--path PATH] [--bound SECONDS]

Slow clients send one byte of a request's header every 2 s; idle ones connect
and send nothing. Both reconnect whenever the server closes them, so the crowd
stays the same size for the whole time. They come from K loopback addresses
(127.0.0.2 and on: all of 127/8 is this machine; with --same-address from
127.0.0.1 too), the normal client from 127.0.0.1. Prints one JSON object: the normal client's requests, answers,
failures and latencies (ms), and how often the crowd was closed. Exit status 1
when any normal request went unanswered within --bound seconds."""
import argparse
import asyncio
import json
import socket
import sys
import threading
import time
import urllib.parse

SLOW_REQUEST = b"GET / HTTP/1.1\r\nHost: slow.example\r\nUser-Agent: slow-client\r\nX-Padding: " + b"x" * 200 + b"\r\n\r\n"


async def crowd_member(host, port, source, slow, until, counts):
    while time.monotonic() < until:
        try:
            reader, writer = await asyncio.open_connection(host, port, local_addr=(source, 0))
        except OSError:
            counts["connect_failures"] += 1
            await asyncio.sleep(0.5)
            continue
        counts["connections"] += 1
        try:
            offset = 0
            while time.monotonic() < until:
                if slow:
                    writer.write(SLOW_REQUEST[offset % len(SLOW_REQUEST):offset % len(SLOW_REQUEST) + 1])
                    offset += 1
                    await writer.drain()
                # A closed connection shows as the end of what it reads.
                try:
                    data = await asyncio.wait_for(reader.read(4096), timeout=2.0)
                    if not data:
                        counts["closed_by_server"] += 1
                        break
                except asyncio.TimeoutError:
                    pass
        except (ConnectionError, OSError):
            counts["closed_by_server"] += 1
        finally:
            writer.close()


def normal_client(host, port, path, until, bound, results):
    while time.monotonic() < until:
        started = time.monotonic()
        try:
            with socket.create_connection((host, port), timeout=bound, source_address=("127.0.0.1", 0)) as s:
                s.sendall(f"GET {path} HTTP/1.1\r\nHost: normal\r\nConnection: close\r\n\r\n".encode())
                reply = b""
                while True:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    reply += chunk
            if reply.startswith(b"HTTP/1.1 200"):
                results["latencies"].append((time.monotonic() - started) * 1000)
            else:
                results["failures"].append(reply[:60].decode("latin-1"))
        except OSError as error:
            results["failures"].append(str(error))
        time.sleep(0.05)


def percentile(values, share):
    if not values:
        return None
    ordered = sorted(values)
    return round(ordered[min(len(ordered) - 1, int(share * len(ordered)))], 2)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("url")
    parser.add_argument("--slow", type=int, default=1000)
    parser.add_argument("--idle", type=int, default=200)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--addresses", type=int, default=50)
    parser.add_argument("--path", default="/api/v1/board")
    parser.add_argument("--bound", type=float, default=10)
    parser.add_argument("--same-address", action="store_true", help="the crowd comes from 127.0.0.1 too")
    options = parser.parse_args()
    target = urllib.parse.urlparse(options.url)
    host, port = target.hostname, target.port
    counts = {"connections": 0, "closed_by_server": 0, "connect_failures": 0}
    results = {"latencies": [], "failures": []}
    # The crowd first, so that it is all there before the normal client starts.
    until = time.monotonic() + options.seconds + 5
    members = []
    for i in range(options.slow + options.idle):
        source = ("127.0.0.1" if options.same_address else
                  f"127.0.{2 + (i % options.addresses) // 250}.{2 + (i % options.addresses) % 250}")
        members.append(asyncio.create_task(crowd_member(host, port, source, i < options.slow, until, counts)))
        if i % 100 == 99:
            await asyncio.sleep(0.05)
    await asyncio.sleep(3)
    held_at_start = counts["connections"]
    normal = threading.Thread(target=normal_client,
                              args=(host, port, options.path, time.monotonic() + options.seconds, options.bound, results))
    normal.start()
    while normal.is_alive():
        await asyncio.sleep(0.2)
    for member in members:
        member.cancel()
    await asyncio.gather(*members, return_exceptions=True)
    latencies = results["latencies"]
    summary = {
        "slow": options.slow, "idle": options.idle, "addresses": options.addresses, "seconds": options.seconds,
        "crowd_connected_at_start": held_at_start, "crowd_connections": counts["connections"],
        "crowd_closed_by_server": counts["closed_by_server"], "crowd_connect_failures": counts["connect_failures"],
        "requests": len(latencies) + len(results["failures"]), "answered": len(latencies),
        "failures": results["failures"][:5], "p50_ms": percentile(latencies, 0.5), "p99_ms": percentile(latencies, 0.99),
        "max_ms": round(max(latencies), 2) if latencies else None,
    }
    print(json.dumps(summary))
    return 0 if latencies and not results["failures"] else 1


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
