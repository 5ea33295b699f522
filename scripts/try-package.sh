#!/usr/bin/env bash
# Tries the Debian package on this machine the way a user meets it:
#   1. installs it with apt-get (the dependencies come along);
#   2. checks the installed files: programs, menu entry, icon, manual pages, templates, user guide;
#   3. runs `orvela-batch --help`, and starts `orvela-registerd` from its example configuration;
#   4. creates a new user (a fresh home folder) and starts `orvela` from the menu entry's command
#      under Xvfb: the first-start message, then the settings window; cancelling it ends the program
#      with its message; the program folder ~/.local/share/orvela then holds a new database, which
#      the installed `orvela-batch upgrade` finds at the program's version;
#   5. removes the package with apt-get and checks that none of its files is left.
# It installs into the system and adds a user, so it needs root, and it takes a few minutes: CI does
# not run it. The user and the package are removed again whatever happens.
#
#   scripts/try-package.sh PACKAGE.deb
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 orvela_VERSION_amd64.deb" >&2; exit 2; }
deb="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
[ -f "$deb" ] || { echo "no such file: $1" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$deb"
cd "$(dirname "$0")/.."
./scripts/install-deps.sh package

user=orvela-try
work="$(mktemp -d /tmp/orvela-try.XXXXXX)"
chmod 755 "$work"
fail() { echo "FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }

if dpkg-query -W -f='${Status}' orvela 2>/dev/null | grep -q "install ok installed"; then
    fail "the package orvela is installed already; remove it first"
fi
if id "$user" >/dev/null 2>&1; then
    fail "the user $user exists already; remove it first (userdel -r $user)"
fi

installed=""
cleanup() {
    id "$user" >/dev/null 2>&1 && userdel -r "$user" >/dev/null 2>&1 || true
    [ -n "$installed" ] && DEBIAN_FRONTEND=noninteractive apt-get remove -y -q orvela >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

step "apt-get install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
installed=1
dpkg-query -L orvela | sort > "$work/files"

step "installed files"
for file in /usr/bin/orvela /usr/bin/orvela-batch /usr/share/applications/orvela.desktop \
    /usr/share/icons/hicolor/scalable/apps/orvela.svg /usr/share/man/man1/orvela.1.gz \
    /usr/share/man/man1/orvela-batch.1.gz /usr/share/orvela/Orvela.md_ /usr/share/orvela/Orvela.udl \
    /usr/share/orvela/templates/rep1.xlsx /usr/share/orvela/lpu.dat /usr/share/orvela/help/index.html \
    /usr/bin/orvela-registerd /usr/share/man/man8/orvela-registerd.8.gz \
    /usr/share/doc/orvela/copyright; do
    [ -f "$file" ] || fail "$file is missing"
done
desktop-file-validate /usr/share/applications/orvela.desktop
grep -qx 'Exec=orvela' /usr/share/applications/orvela.desktop || fail "the menu entry does not start orvela"
for program in $(grep '^/usr/bin/' "$work/files"); do
    man -w "$(basename "$program")" >/dev/null || fail "man $(basename "$program") finds no page"
done

step "orvela-batch --help"
orvela-batch --help > "$work/help.txt" || fail "orvela-batch --help exited with $?"
grep -q "Использование" "$work/help.txt" || fail "orvela-batch --help printed no usage"

step "orvela-registerd from the example configuration"
# A throwaway certificate and a central database that does not answer: the server still starts,
# refuses a wrong password, gives a session for the right one, logs both and stops on SIGTERM.
server="$work/registerd"
mkdir -p "$server"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$server/server.key" -out "$server/server.crt" \
    -days 1 -subj /CN=localhost 2>/dev/null
hash="$(printf 'try-password\n' | orvela-registerd --hash-password)" || fail "orvela-registerd --hash-password failed"
example=/usr/share/doc/orvela/examples/orvela-registerd.example.json
jq --arg dir "$server" --arg hash "$hash" '.listen = {address: "127.0.0.1", port: 0, threads: 4}
    | .tls = {certificate: "\($dir)/server.crt", key: "\($dir)/server.key"}
    | .database = {host: "127.0.0.1", port: 1, dbname: "none", user: "none", connections: 1}
    | .sessions = {seconds: 60} | .auditLog = "\($dir)/audit.log"
    | .users = [{name: "operator", password: $hash}]' "$example" > "$server/config.json" \
    || fail "the example configuration of orvela-registerd is not JSON"
orvela-registerd --config "$server/config.json" > "$server/out" 2> "$server/err" &
daemon=$!
for _ in $(seq 50); do grep -q 'порт' "$server/out" && break; sleep 0.2; done
port="$(grep -o '[0-9]\+' "$server/out" | head -n 1)"
[ -n "$port" ] || fail "orvela-registerd did not start: $(cat "$server/err")"
login() {
    curl -sk -X POST "https://127.0.0.1:$port/login" -H 'Content-Type: application/json' \
        -d "{\"user\": \"operator\", \"password\": \"$1\", \"workplace\": \"1\"}"
}
login wrong | jq -e '.code == "bad_login"' >/dev/null || fail "a wrong password was not refused"
login try-password | jq -e '.token | length > 0' >/dev/null || fail "the right password got no session"
kill -TERM "$daemon"
wait "$daemon" || fail "orvela-registerd did not stop cleanly on SIGTERM"
[ "$(grep -c 'login' "$server/audit.log")" -eq 2 ] || fail "the audit log does not hold both logins"
! grep -q 'try-password' "$server/audit.log" "$server/out" "$server/err" || fail "a password reached a log"
echo "server started, refused a wrong password, gave a session, stopped on SIGTERM"

step "first start of orvela for a new user under Xvfb"
useradd --create-home --home-dir "$work/home" --shell /bin/bash "$user"
# The session's runtime folder lies in the work folder too, so that nothing of the user stays.
install -d -m 700 -o "$user" "$work/runtime"
cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
# Runs inside the new user's X session: starts the program as the menu entry does and answers its
# first-start windows by keys.
set -euo pipefail
window() { timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
press() { xdotool windowfocus "$1"; sleep 1; xdotool key "$2"; }
orvela > "$HOME/orvela.out" 2>&1 &
program=$!
# A program left running by a failed step goes with the session.
trap 'kill "$program" 2>/dev/null || true' EXIT
notice="$(window '^Информация$')" || { echo "no first-start message"; exit 1; }
press "$notice" Return
settings="$(window '^Параметры$')" || { echo "no settings window after the first-start message"; exit 1; }
echo "settings window shown"
press "$settings" Escape
refusal="$(window '^Ошибка$')" || { echo "no message after the settings window was cancelled"; exit 1; }
press "$refusal" Return
timeout 30 tail --pid="$program" -f /dev/null || { echo "the program did not end"; exit 1; }
echo "program ended"
SESSION
chmod 755 "$work/session.sh"
runuser -u "$user" -- env -i HOME="$work/home" PATH=/usr/bin:/bin LANG=C.UTF-8 USER="$user" \
    XDG_RUNTIME_DIR="$work/runtime" xvfb-run -a -s "-screen 0 1280x1024x24" "$work/session.sh" | tee "$work/session.log"
grep -q "program ended" "$work/session.log" || fail "the first start did not go as expected"
folder="$work/home/.local/share/orvela"
for file in Orvela.udl Orvela.db Orvela.md_ lpu.dat templates/rep1.xlsx; do
    [ -f "$folder/$file" ] || fail "the first start did not make $folder/$file"
done
[ ! -e "$folder/help" ] || fail "the user guide was copied into the program folder"
[ "$(stat -c %U "$folder/Orvela.db")" = "$user" ] || fail "the database does not belong to the user"
runuser -u "$user" -- env -i HOME="$work/home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$work/runtime" orvela-batch upgrade \
    || fail "orvela-batch upgrade refused the database of the first start"
echo "program folder $folder made at the first start, database at the program's version"

step "apt-get remove orvela"
userdel -r "$user" >/dev/null 2>&1 || true
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q orvela
installed=""
left=""
while IFS= read -r path; do
    [ -e "$path" ] && [ ! -d "$path" ] && left="$left $path"
done < "$work/files"
for folder in /usr/share/orvela /usr/share/doc/orvela; do
    [ -e "$folder" ] && left="$left $folder"
done
[ -z "$left" ] || fail "files left after the removal:$left"
echo "package removed, no file of it left"
echo "OK"
