"""The script runner on a bench of devices: zyntra-terminal --run with a 200-line script on eight
simulators at once (--port COM1,...,COM8), against the same script on one of them, with the
simulators unpaced and paced at 19200 baud. Goals: eight devices take at most 1.3 times the time of
one, and the runner's peak memory grows by at most 2 MB per device.

Time is the wall-clock time of the whole run (start, connection starts, the script, the closes),
shown beside the runner's own processor time (user and system); peak memory is the child's maximum
resident set size as the kernel reports it when it ends (wait4). Each figure is the median of RUNS
runs. The script is runner_memory.py's mix of lines. Run it through bench/runner_bench.sh.

usage: runner_bench.py <build folder> [runs]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from runner_memory import PATTERN, write_script

DEVICES = 8
LINES = 200
TIME_GOAL = 1.3
MEMORY_GOAL_KIB = 2 * 1024
# The runner_memory mix: comments and echo lines, short commands, a bus read with a long answer.
COMMANDS = sum(1 for i in range(LINES) if PATTERN[i % len(PATTERN)][0] not in "#!")
MODES = (("unpaced", []), ("paced 19200 baud", ["--baud", "19200"]))


def run_measured(exe, script, ports, env):
    start = time.monotonic()
    with tempfile.TemporaryFile() as out:
        child = subprocess.Popen([exe, "--run", script, "--port", ports], stdout=out,
                                 stderr=subprocess.PIPE, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        took = time.monotonic() - start
        code = os.waitstatus_to_exitcode(status)
        err = child.stderr.read().decode("utf-8", "replace")
        child.stderr.close()
        out.seek(0)
        lines = out.read().decode("utf-8", "replace").splitlines()
    if code != 0:
        sys.exit("runner failed on %s (%d): %s" % (ports, code, err))
    commands = sum(1 for line in lines if "< OK: " in line)
    expected = COMMANDS * len(ports.split(","))
    if commands != expected:
        sys.exit("runner on %s answered %d of %d commands" % (ports, commands, expected))
    return took, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def start_sims(sim_exe, extra):
    sims = []
    for _ in range(DEVICES):
        sim = subprocess.Popen([sim_exe] + extra, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        sims.append((sim, sim.stdout.readline().decode().strip()))
    return sims


def stop_sims(sims):
    for sim, _ in sims:
        sim.terminate()
    for sim, _ in sims:
        sim.wait()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    exe = os.path.join(build, "app", "zyntra-terminal")
    sim_exe = os.path.join(build, "sim", "zyntra-sim")
    for path in (exe, sim_exe):
        if not os.access(path, os.X_OK):
            sys.exit("missing %s (cmake --build %s --target zyntra-terminal zyntra-sim)" % (path, build))
    one = "COM1"
    every = ",".join("COM%d" % (i + 1) for i in range(DEVICES))
    met = True
    with tempfile.TemporaryDirectory() as folder:
        script = write_script(folder, LINES)
        print("%d-line script (%d commands), runner on 1 and on %d simulators (median of %d runs)" %
              (LINES, COMMANDS, DEVICES, runs))
        print("%-18s %9s %9s %7s %12s %12s %14s %9s %9s" %
              ("simulators", "1 device", "%d devices" % DEVICES, "ratio", "peak 1", "peak %d" % DEVICES,
               "growth/device", "CPU 1", "CPU %d" % DEVICES))
        for name, extra in MODES:
            sims = start_sims(sim_exe, extra)
            try:
                env = dict(os.environ, XDG_CONFIG_HOME=folder)
                env.pop("VYX_TRACE", None)
                for i, (_, path) in enumerate(sims):
                    env["VYX_PORT_COM%d" % (i + 1)] = path
                figures = {}
                for ports in (one, every):
                    results = [run_measured(exe, script, ports, env) for _ in range(runs)]
                    figures[ports] = tuple(statistics.median(r[k] for r in results) for k in range(3))
            finally:
                stop_sims(sims)
            ratio = figures[every][0] / figures[one][0]
            growth = (figures[every][1] - figures[one][1]) / (DEVICES - 1)
            met = met and ratio <= TIME_GOAL and growth <= MEMORY_GOAL_KIB
            print("%-18s %7.2f s %7.2f s %6.2fx %8d KiB %8d KiB %+10.0f KiB %7.2f s %7.2f s" %
                  (name, figures[one][0], figures[every][0], ratio, figures[one][1], figures[every][1], growth,
                   figures[one][2], figures[every][2]))
    print("goals: %d devices within %.1fx the time of one, peak memory +%d KiB per device at most: %s" %
          (DEVICES, TIME_GOAL, MEMORY_GOAL_KIB, "met" if met else "NOT met"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
