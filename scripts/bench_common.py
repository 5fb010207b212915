"""What the scripts that time a benchmark of bench/ beside a peer share: one run of a
benchmark binary, and timing the peer's work the way the benchmark library times ours."""

import json
import subprocess
import sys
import time


def benchmark_run(binary, name, env=None):
    """The JSON result of the one benchmark named name (an anchored filter), run for at
    least 0.3 s after 0.2 s of warm-up; exits when the benchmark reports an error."""
    result = subprocess.run(
        [binary, "--benchmark_format=json", f"--benchmark_filter=^{name}$", "--benchmark_min_time=0.3",
         "--benchmark_min_warmup_time=0.2"],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    (run,) = json.loads(result.stdout)["benchmarks"]
    if run.get("error_occurred"):
        sys.exit(f"{name}: {run.get('error_message')}")
    return run


def timed(work, min_time=0.3, warmup_time=0.2, clock=time.perf_counter):
    """Runs work for at least min_time seconds after a warm-up, as the benchmark library
    does; answers (runs, seconds). The clock is the wall clock unless given (for the
    process's CPU time, time.process_time, as the library's own rates count)."""
    start = clock()
    while clock() - start < warmup_time:
        work()
    runs, start = 0, clock()
    while True:
        work()
        runs += 1
        elapsed = clock() - start
        if elapsed >= min_time:
            return runs, elapsed
