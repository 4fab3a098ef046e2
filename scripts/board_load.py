#!/usr/bin/env python3
"""board_load.py -- a load test of zorvatto-board on loopback, bounded in count and time.

Starts a server (any free port, no rate limits) with a new SQLite file, or with a new
PostgreSQL cluster of its own (--postgresql; initdb and pg_ctl run as the postgres user
when this is root), then:
  1. makes RUNS distinct whole games: the autopilot plays them, each with its own clock
     (so its own seed), recorded as replay files like a player's;
  2. warms the verifiers up with the five golden replays (the game each worker keeps
     reads its resources once, at its first replay);
  3. submits the RUNS games at once and measures verified runs a second until the last
     is verified;
  4. reads the board from CLIENTS processes for SECONDS and reports reads a second
     with p50 and p99 latency.
Usage: scripts/board_load.py [BUILD] [--postgresql] [--runs N] [--workers N]
                             [--reads-seconds S] [--clients C]
"""
import argparse, glob, http.client, json, multiprocessing, os, re, shutil, subprocess, sys, tempfile, time, uuid

def start_server(build, db, workers, log_path):
    log = open(log_path, 'w+')
    proc = subprocess.Popen([os.path.join(build, 'zorvatto-board'), '--db', db, '--listen', '127.0.0.1:0',
                             '--resources', build, '--workers', str(workers), '--submit-rate', '0', '--pending-per-address', '100000',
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

def start_postgres(work):
    """A cluster in work/pg, reached through a socket there; returns (address, stop)."""
    binary = sorted(glob.glob('/usr/lib/postgresql/*/bin'))[-1]
    folder = os.path.join(work, 'pg')
    os.makedirs(folder)
    run_as = []
    if os.getuid() == 0:
        shutil.chown(folder, 'postgres', 'postgres')
        os.chmod(work, 0o755)
        run_as = ['runuser', '-u', 'postgres', '--']
    quiet = dict(stdout=subprocess.DEVNULL, check=True)
    subprocess.run(run_as + [f'{binary}/initdb', '-D', f'{folder}/data', '-U', 'zorvatto', '--auth=trust'], **quiet)
    subprocess.run(run_as + [f'{binary}/pg_ctl', '-D', f'{folder}/data', '-l', f'{folder}/log', '-w', '-o',
                             f"-c listen_addresses='' -k {folder}", 'start'], **quiet)
    subprocess.run(run_as + [f'{binary}/createdb', '-h', folder, '-U', 'zorvatto', 'board'], **quiet)
    stop = lambda: subprocess.run(run_as + [f'{binary}/pg_ctl', '-D', f'{folder}/data', '-m', 'fast', 'stop'], **quiet)
    return f'postgresql://zorvatto@/board?host={folder}', stop

def make_games(build, work, count):
    """`count` autopilot games, each from its own clock, as replay files' bytes."""
    def play(clock):
        folder = os.path.join(work, f'games/{clock}')
        return subprocess.Popen([os.path.join(build, 'zorvatto'), '--headless', '--no-draw', '--game', '--autopilot',
                                 '--clock', str(clock), '--save-dir', folder, '--frames', '60000'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    games = []
    clocks = [1000 * (i + 1) for i in range(count)]
    for start in range(0, count, 2):
        for proc in [play(clock) for clock in clocks[start:start + 2]]:
            proc.wait()
    for clock in clocks:
        found = glob.glob(os.path.join(work, f'games/{clock}/r*.am'))
        if not found:
            sys.exit(f'board_load: the autopilot game with clock {clock} left no replay')
        games.append(open(found[0], 'rb').read())
    return games

def wait_verified(port, ids):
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
    return frames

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
    parser.add_argument('--runs', type=int, default=40)
    parser.add_argument('--postgresql', action='store_true')
    args = parser.parse_args()
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(args.build)
    golden = os.path.join(here, 'tests', 'golden')
    goldens = [open(os.path.join(golden, f), 'rb').read() for f in sorted(os.listdir(golden)) if f.endswith('.am')]
    with tempfile.TemporaryDirectory() as work:
        os.environ['XDG_DATA_HOME'] = os.path.join(work, 'data')
        games = make_games(build, work, args.runs)
        stop_postgres = None
        db = os.path.join(work, 'board.sqlite')
        if args.postgresql:
            db, stop_postgres = start_postgres(work)
        proc, port = start_server(build, db, args.workers, os.path.join(work, 'board.log'))
        try:
            wait_verified(port, [post(port, replay, f'warm {i}') for i, replay in enumerate(goldens)])
            started = time.time()
            ids = [post(port, replay, f'load {i}') for i, replay in enumerate(games)]
            frames = wait_verified(port, ids)
            took = time.time() - started
            store = 'PostgreSQL' if args.postgresql else 'SQLite'
            print(f'{store}: verified {len(ids)} whole games ({frames} game frames, {frames / len(ids) / 31.25 / 60:.1f} '
                  f'minutes of play each on average) in {took:.2f} s with {args.workers} workers: '
                  f'{len(ids) / took:.1f} a second')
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
            if stop_postgres:
                stop_postgres()

if __name__ == '__main__':
    main()
