#!/usr/bin/env bash
# The hive under kills and concurrent hosts, bounded in count: idehost killed as soon as a
# terminal shows that the options page was accepted (the template must be in the file), killed
# at random moments of its saves (the file must stay whole, hold what was acknowledged, and
# lose its temporary files at the next save), and hosts editing one hive at once (no edit may
# be lost). Usage: tools/hive-kills.sh [BUILD_DIR] [KILLS]; KILLS (default 300) is split
# between the two kinds of kill. RUNNER (e.g. scripts/wine-run.sh) runs the executables.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
kills=${2:-300}
exec python3 - "$build" "$kills" <<'PY'
import os, pty, random, re, shlex, signal, subprocess, sys, tempfile, time

build, kills = sys.argv[1], int(sys.argv[2])
runner = shlex.split(os.environ.get("RUNNER", ""))
exe = ".exe" if os.path.exists(f"{build}/bin/idehost.exe") else ""
plugin = next(f"{build}/bin/{name}" for name in ("TracepinXE102.so", "TracepinXE102.dll")
              if os.path.exists(f"{build}/bin/{name}"))
idehost = runner + [f"{build}/bin/idehost{exe}", "--expert", plugin]
work = tempfile.mkdtemp(prefix="hive-kills-")
deadline = time.monotonic() + 600
failures = []

def native(path):
    # Under Wine a file is named by its drive: Z: is the root.
    return "Z:" + path.replace("/", "\\") if runner else path

def script(name, lines):
    path = os.path.join(work, name)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return native(path)

def hive_text(hive):
    try:
        with open(hive, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except FileNotFoundError:
        return ""

def check_whole(hive, what):
    text = hive_text(hive)
    if text and not text.startswith("Windows Registry Editor Version 5.00"):
        failures.append(f"{what}: the hive is damaged: {text[:80]!r}")
    return text

def leftovers(folder):
    return [n for n in os.listdir(folder) if re.fullmatch(r"\.registry\.reg\..+", n) and not n.endswith(".lock")]

# 1. A terminal shows "closed ok" only once the template is on disk.
def kill_on_terminal(round):
    hive = os.path.join(work, f"t{round}", "registry.reg")
    os.makedirs(os.path.dirname(hive))
    template = f"Log{round}('%s', %s)"
    path = script(f"t{round}.script", ["options", f"template {template}", "ok"] + ["wait 1000"] * 200)
    master, slave = pty.openpty()
    host = subprocess.Popen(idehost + ["--registry", native(hive), path], stdin=subprocess.DEVNULL, stdout=slave,
                            stderr=slave)
    os.close(slave)
    seen = b""
    while b"dialog options closed ok" not in seen:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    host.send_signal(signal.SIGKILL)
    host.wait()
    os.close(master)
    if b"dialog options closed ok" not in seen:
        failures.append(f"terminal round {round}: no 'closed ok': {seen[-200:]!r}")
    elif template not in check_whole(hive, f"terminal round {round}"):
        failures.append(f"terminal round {round}: shown as accepted, but the template is not in the file")

# 2. Killed at a random moment: the file is whole and holds the last template acknowledged.
def kill_at_random(round, hive):
    first = round * 100
    lines = []
    for i in range(first, first + 30):
        lines += ["options", f"template Log{i}('%s', %s)", "ok"]
    host = subprocess.Popen(idehost + ["--registry", native(hive), script(f"r{round}.script", lines)],
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    time.sleep(random.uniform(0.0, 0.08 if not runner else 1.5))
    host.send_signal(signal.SIGKILL)
    out = host.communicate()[0].decode("utf-8", "replace")
    accepted = [int(m) for m in re.findall(r"> template Log(\d+)\('%s', %s\)\n(?:.*\n)*?dialog options closed ok", out)]
    text = check_whole(hive, f"random round {round}")
    stored = [int(m) for m in re.findall(r"Log(\d+)\('%s', %s\)", text)]
    if accepted and (not stored or max(stored) < max(accepted)):
        failures.append(f"random round {round}: Log{max(accepted)} was acknowledged, the file holds {stored}")

# 3. Hosts editing one hive at once keep every edit.
def concurrent(hosts, edits):
    hive = os.path.join(work, "shared", "registry.reg")
    os.makedirs(os.path.dirname(hive))
    running = []
    for h in range(hosts):
        lines = ["shutdown"] + [f"regedit Software\\Shared Host{h}Edit{i} v{i}" for i in range(edits)]
        running.append(subprocess.Popen(idehost + ["--registry", native(hive), script(f"c{h}.script", lines)],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
    for host in running:
        host.wait()
    text = check_whole(hive, "concurrent hosts")
    lost = [f"Host{h}Edit{i}" for h in range(hosts) for i in range(edits) if f'"Host{h}Edit{i}"' not in text]
    if lost:
        failures.append(f"concurrent hosts lost {len(lost)} edits, the first {lost[0]}")

terminal_kills = kills // 2
done = 0
for round in range(terminal_kills):
    if time.monotonic() > deadline:
        break
    kill_on_terminal(round)
    done += 1
shared = os.path.join(work, "random", "registry.reg")
os.makedirs(os.path.dirname(shared))
for round in range(kills - terminal_kills):
    if time.monotonic() > deadline:
        break
    kill_at_random(round, shared)
    done += 1
# The next save removes what the kills left.
subprocess.run(idehost + ["--registry", native(shared), script("last.script", ["options", "template Last('%s', %s)", "ok"])],
               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
if leftovers(os.path.dirname(shared)):
    failures.append(f"temporary files left after the next save: {leftovers(os.path.dirname(shared))}")
concurrent(4, 10 if runner else 25)

subprocess.run(["rm", "-rf", work])
print(f"hive-kills: {done} kills, 4 concurrent hosts, {len(failures)} failures")
for failure in failures[:20]:
    print("  " + failure)
sys.exit(1 if failures or done < kills // 4 else 0)
PY
