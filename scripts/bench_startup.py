#!/usr/bin/env python3
"""Launch-to-first-paint time and idle peak memory of Clipwend against a minimal Qt Widgets window.
Needs a display (run under xvfb-run). Usage: bench_startup.py BUILD_DIR [RUNS]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed_run(binary, env):
    start = time.perf_counter()
    subprocess.run([binary], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def peak_kb(binary, env):
    out = subprocess.run([binary], env=dict(env, BENCH_MODE="idle"), check=True,
                         capture_output=True, text=True).stdout
    return int(out.strip().splitlines()[-1])


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    clipwend = os.path.join(build, "bench_startup_clipwend")
    minimal = os.path.join(build, "bench_startup_minimal")
    with tempfile.TemporaryDirectory() as config:
        env = dict(os.environ, XDG_CONFIG_HOME=config, HOME=config)
        env.pop("BENCH_MODE", None)
        timed_run(clipwend, env)  # first start records the samples; measure the everyday start
        timed_run(minimal, env)
        times = {clipwend: [], minimal: []}
        for _ in range(runs):  # alternate, so machine noise hits both alike
            for binary in (clipwend, minimal):
                times[binary].append(timed_run(binary, env))
        t_c, t_m = statistics.median(times[clipwend]), statistics.median(times[minimal])
        m_c, m_m = peak_kb(clipwend, env), peak_kb(minimal, env)
    print(f"launch to first paint: clipwend {t_c * 1000:.1f} ms, minimal window {t_m * 1000:.1f} ms, "
          f"ratio {t_c / t_m:.2f} (goal <= 3)")
    print(f"idle peak memory: clipwend {m_c} kB, minimal window {m_m} kB, ratio {m_c / m_m:.2f} (goal <= 1.5)")


if __name__ == "__main__":
    main()
