"""What the scripts that time a benchmark of bench/ beside a peer share: one run of a
benchmark binary, timing the peer's work the way the benchmark library times ours, and
the best of a few rounds of it with the command line that sets how many."""

import argparse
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
    does; answers (runs, seconds). With clock=time.process_time the seconds are processor
    time, as the benchmark library's cpu_time."""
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


def rounds_parser(doc, rounds=3):
    """The command line of a script that times the best of a few rounds: --rounds N
    (default rounds), described by the first line of doc. A script adds its own
    arguments before parse_args()."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--rounds", type=positive_count, default=rounds)
    return parser


def positive_count(text):
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError(f"not a positive count: {text}")
    return value


def best_of(work, rounds, clock=time.perf_counter):
    """Runs work() rounds times; answers (what its last run answered, the seconds of its
    fastest run). With clock=time.process_time the seconds are processor time."""
    answer, best = None, None
    for _ in range(rounds):
        start = clock()
        answer = work()
        elapsed = clock() - start
        best = elapsed if best is None else min(best, elapsed)
    return answer, best


def best_rate(work, count, rounds, clock=time.perf_counter):
    """Items per second of the fastest of rounds runs of work(), each run over count items."""
    return count / best_of(work, rounds, clock)[1]


def process_ms(work):
    """Milliseconds of processor time per run of work(), timed as by timed()."""
    runs, seconds = timed(work, clock=time.process_time)
    return seconds / runs * 1e3


def benchmark_process_ms(binary, name):
    """The processor time in milliseconds of the benchmark name, registered with
    MeasureProcessCPUTime (whose runs are named NAME/process_time)."""
    return benchmark_run(binary, name + "/process_time")["cpu_time"]
