#!/usr/bin/env bash
# board_nginx.sh -- the leaderboard behind Debian's nginx, as the shipped site
# example sets it up (content/install/zorvatto-board.nginx), with TLS from a
# certificate made here: the board reads and takes runs through it; its log
# names each player by the address nginx saw, never one a player wrote in
# X-Forwarded-For; the submission limit counts each player, not the proxy.
# Usage: board_nginx.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
SERVER_PID=""
NGINX_PID=""
trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null
      rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"
[ -x "$BUILD/zorvatto-board" ] || { echo "skipped: no zorvatto-board in $BUILD"; exit 77; }
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "skipped: no nginx (scripts/setup.sh installs it)"; exit 77; }
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
VERSION=$("$BUILD/zorvatto" --version | cut -d' ' -f2)
GOLDEN="$HERE/golden"

start_board "$BUILD" "$WORK" --trusted-proxy 127.0.0.1 --submit-rate 2 || exit 1
BOARD_PORT=${URL##*:}
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -keyout "$WORK/key.pem" -out "$WORK/cert.pem" \
  2>/dev/null
# The shipped site, pointed at this test's ports, certificate and folder.
sed -e "s|listen 443 ssl;|listen 127.0.0.1:$PORT ssl;|" -e '/listen \[::\]:443/d' \
  -e "s|/etc/ssl/certs/board.example.org.pem|$WORK/cert.pem|" -e "s|/etc/ssl/private/board.example.org.key|$WORK/key.pem|" \
  -e "s|http://127.0.0.1:8080|http://127.0.0.1:$BOARD_PORT|" "$HERE/../content/install/zorvatto-board.nginx" |
  awk '/^# Plain HTTP/ {exit} {print}' >"$WORK/site.conf"
cat >"$WORK/nginx.conf" <<CONF
$([ "$(id -u)" = 0 ] && echo "user root;")
worker_processes 1;
pid $WORK/nginx.pid;
error_log $WORK/error.log;
events { worker_connections 256; }
http {
  access_log $WORK/access.log;
  client_body_temp_path $WORK/body;
  proxy_temp_path $WORK/proxy;
  fastcgi_temp_path $WORK/fastcgi;
  uwsgi_temp_path $WORK/uwsgi;
  scgi_temp_path $WORK/scgi;
  include $WORK/site.conf;
}
CONF
"$NGINX" -p "$WORK" -c "$WORK/nginx.conf" -g 'daemon off;' 2>"$WORK/nginx.err" &
NGINX_PID=$!
answers() { curl -sk -o /dev/null "https://localhost:$PORT/api/v1"; }
wait_for 60 answers || { cat "$WORK/nginx.err" "$WORK/error.log"; echo "FAIL: nginx does not start"; exit 1; }
HTTPS="https://localhost:$PORT"

check "the board reads through nginx over TLS" \
  bash -c "curl -sk --cacert '$WORK/cert.pem' '$HTTPS/api/v1/board' | grep -q '\"runs\"'"
send() {  # send PEER [FORGED]: the status of a submission from PEER through nginx
  local forged=()
  [ -n "${2:-}" ] && forged=(-H "X-Forwarded-For: $2")
  curl -sk -o "$WORK/reply" -w '%{http_code}' --interface "$1" "${forged[@]}" -F "replay=@$GOLDEN/game-over.am" \
    --form-string "name=through nginx" --form-string "version=$VERSION" "$HTTPS/api/v1/runs"
}
first=$(send 127.0.0.7)
check "a run is taken through nginx ($first)" test "$first" = 202
check "... and the board's log names the player's address, via the proxy" \
  grep -q '127.0.0.7 (via 127.0.0.1) "POST /api/v1/runs" 202' "$WORK/board.log"
codes="$(send 127.0.0.7 10.9.9.9) $(send 127.0.0.7 10.9.9.8)"
check "a player who forges X-Forwarded-For is still counted as themselves: the limit of 2 holds ($codes)" \
  test "$codes" = "200 429"
check "... and the forged address is never taken for theirs" bash -c "! grep -q '^zorvatto-board: info: 10.9.9' '$WORK/board.log'"
check "another player behind the same proxy is not held back" test "$(send 127.0.0.8)" = 200
finish
