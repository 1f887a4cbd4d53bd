#!/usr/bin/env python3
"""The settings program's whole-process figures, measured on a fresh default
root with a headless window:

  exec to first frame   from exec until the program has presented its first
                        frame (the element-count line follows that frame)
  idle CPU              CPU time over 10 s of wall time with no input
  peak memory           peak resident set after visiting every page

usage: tools/settings_figures.py [BUILD_DIR] [RUNS]   (default build/dev, 20)
The repaint figures are bench/settings_bench.cpp.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "build/dev"))
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 20
SETTINGS = os.path.join(BUILD, "settings")
WMCTL = os.path.join(BUILD, "host/wmctl")
FIRST_FRAME = b"settings: elemente n="


def make_root(folder):
    subprocess.run(["bash", os.path.join(HERE, "scripts/make_root.sh"), folder, BUILD], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "host/host.conf"), "a") as f:
        f.write("wm=headless\n")


def start(root, args=()):
    """The running program, the seconds to its first frame, and the file its
    standard output goes to."""
    env = dict(os.environ, IVRA_ROOT=root)
    env.pop("DISPLAY", None)
    out_path = os.path.join(root, "host/settings.out")
    out = open(out_path, "wb")
    read = open(out_path, "rb")
    begin = time.perf_counter()
    p = subprocess.Popen([SETTINGS, *args], stdout=out, stderr=subprocess.DEVNULL, env=env)
    seen = b""
    while FIRST_FRAME not in seen:
        chunk = read.read()
        if not chunk:
            if p.poll() is not None:
                raise SystemExit("settings ended before its first frame")
            time.sleep(0.0002)
        seen += chunk
    elapsed = time.perf_counter() - begin
    out.close()
    read.close()
    return p, elapsed, out_path


def tool(root, pid, *args):
    subprocess.run([WMCTL, "--root", root, "--pid", str(pid), *args], check=True, stdout=subprocess.DEVNULL)


def stop(root, p):
    tool(root, p.pid, "close")
    return p.wait(timeout=20)


def cpu_seconds(pid):
    """CPU time the process has run, to the nanosecond (the scheduler's own
    count; the clock-tick fields of /proc/PID/stat are 10 ms coarse)."""
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e9
    except OSError:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    with tempfile.TemporaryDirectory() as root:
        make_root(root)
        times = []
        for _ in range(RUNS):
            p, t, _ = start(root)
            times.append(t * 1000)
            if stop(root, p) != 0:
                raise SystemExit("settings did not exit 0")
        print(f"exec to first frame: median {statistics.median(times):.1f} ms, "
              f"min {min(times):.1f} ms over {RUNS} runs")

        p, _, out_path = start(root)
        tool(root, p.pid, "wait-idle")
        with open(out_path, "rb") as f:
            out = f.read()
        before = cpu_seconds(p.pid)
        time.sleep(10)
        used = cpu_seconds(p.pid) - before
        print(f"idle CPU: {used * 1000:.1f} ms over 10 s ({used / 10 * 100:.3f} %)")

        tabs = {int(m[0]): (int(m[1]), int(m[2]), int(m[3]), int(m[4]))
                for m in re.findall(rb"wlib: tab i=(\d+) x=(\d+) y=(\d+) w=(\d+) h=(\d+)", out)}
        for page in sorted(tabs):
            x, y, w, h = tabs[page]
            tool(root, p.pid, "click", str(x + w // 2), str(y + h // 2))
            tool(root, p.pid, "wait-idle")
        print(f"peak resident memory after visiting {len(tabs)} pages: {peak_kib(p.pid) / 1024:.1f} MiB")
        stop(root, p)


if __name__ == "__main__":
    main()
