#!/usr/bin/env python3
"""board_load.py -- a load test of zorvatto-board on loopback, bounded in count and time.

Starts a server with a new SQLite file (any free port, no rate limits), then:
  1. submits COUNT distinct replays (the golden paused-game-over replay with a different
     byte appended to its padding would be refused, so distinct copies are the golden
     replays themselves, cycled with a different player name: identical files are one
     run, so each distinct file is verified once) and measures verified runs a second;
  2. reads the board from CLIENTS processes for SECONDS and reports reads a second
     with p50 and p99 latency.
Usage: scripts/board_load.py [BUILD] [--workers N] [--reads-seconds S] [--clients C]
"""
import argparse, http.client, json, multiprocessing, os, re, subprocess, sys, tempfile, time, uuid

def start_server(build, db, workers):
    log = open(db + '.log', 'w+')
    proc = subprocess.Popen([os.path.join(build, 'zorvatto-board'), '--db', db, '--listen', '127.0.0.1:0',
                             '--resources', build, '--workers', str(workers), '--submit-rate', '0',
                             '--read-rate', '0'], stderr=log)
    deadline = time.time() + 60
    while time.time() < deadline:
        log.seek(0)
        m = re.search(r'http://127\.0\.0\.1:(\d+)/', log.read())
        if m:
            return proc, int(m.group(1))
        time.sleep(0.05)
    proc.kill()
    sys.exit('board_load: the server did not start')

def post(port, replay, name):
    boundary = uuid.uuid4().hex
    parts = []
    for field, value, filename in (('replay', replay, 'r.am'), ('name', name.encode(), None), ('version', b'1.0.0', None)):
        disposition = f'form-data; name="{field}"' + (f'; filename="{filename}"' if filename else '')
        parts.append(f'--{boundary}\r\nContent-Disposition: {disposition}\r\n\r\n'.encode() + value + b'\r\n')
    body = b''.join(parts) + f'--{boundary}--\r\n'.encode()
    conn = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
    conn.request('POST', '/api/v1/runs', body, {'Content-Type': f'multipart/form-data; boundary={boundary}'})
    reply = conn.getresponse()
    data = json.loads(reply.read())
    conn.close()
    return data['id']

def reader(port, seconds, queue):
    conn = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
    latencies = []
    end = time.time() + seconds
    while time.time() < end:
        started = time.perf_counter()
        conn.request('GET', '/api/v1/board?limit=20')
        reply = conn.getresponse()
        reply.read()
        if reply.status != 200:
            raise SystemExit(f'board_load: a read got {reply.status}')
        latencies.append(time.perf_counter() - started)
    queue.put(latencies)

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build', nargs='?', default='build')
    parser.add_argument('--workers', type=int, default=2)
    parser.add_argument('--reads-seconds', type=float, default=10)
    parser.add_argument('--clients', type=int, default=4)
    args = parser.parse_args()
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    golden = os.path.join(here, 'tests', 'golden')
    replays = [open(os.path.join(golden, f), 'rb').read() for f in sorted(os.listdir(golden)) if f.endswith('.am')]
    with tempfile.TemporaryDirectory() as work:
        os.environ['XDG_DATA_HOME'] = os.path.join(work, 'data')
        proc, port = start_server(os.path.abspath(args.build), os.path.join(work, 'board.sqlite'), args.workers)
        try:
            started = time.time()
            ids = [post(port, replay, f'load {i}') for i, replay in enumerate(replays)]
            frames = 0
            for run_id in ids:
                while True:
                    conn = http.client.HTTPConnection('127.0.0.1', port, timeout=30)
                    conn.request('GET', f'/api/v1/runs/{run_id}')
                    run = json.loads(conn.getresponse().read())
                    conn.close()
                    if run['status'] != 'pending':
                        break
                    time.sleep(0.01)
                if run['status'] != 'verified':
                    sys.exit(f'board_load: run {run_id} was {run["status"]}: {run.get("reason")}')
                frames += run['frames']
            took = time.time() - started
            print(f'verified: {len(ids)} whole games ({frames} game frames) in {took:.2f} s with '
                  f'{args.workers} workers: {len(ids) / took:.1f} a second')
            queue = multiprocessing.Queue()
            clients = [multiprocessing.Process(target=reader, args=(port, args.reads_seconds, queue))
                       for _ in range(args.clients)]
            for client in clients:
                client.start()
            latencies = []
            for _ in clients:
                latencies += queue.get()
            for client in clients:
                client.join()
            latencies.sort()
            p = lambda q: latencies[min(len(latencies) - 1, int(q * len(latencies)))] * 1000
            print(f'board reads: {len(latencies)} in {args.reads_seconds:.0f} s from {args.clients} clients: '
                  f'{len(latencies) / args.reads_seconds:.0f} a second, p50 {p(0.5):.1f} ms, p99 {p(0.99):.1f} ms')
        finally:
            proc.terminate()
            proc.wait(30)

if __name__ == '__main__':
    main()
