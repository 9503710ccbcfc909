#!/usr/bin/env python3
"""Benchmarks the package's programs and prints one table.

Generates deterministic inputs (MP250, SPA, RDB event files and a solved results file; 10 MB and a
large size) in a temporary folder, then runs, in interleaved rounds, the read floor, the classic C
stdio version of each conversion and the package's program on the large inputs, and restart
against the read floor. Speed figures are ratios taken within each round, then the median over the
rounds. Where valgrind is present, callgrind counts the instructions of each program on the 10 MB
inputs. Peak resident memory comes from the rusage of each ended process (bench_measure).

Run by the run-bench target (cmake --workflow --preset bench); see bench/README.md. Environment
variables, when set, take the place of the options: TALVERIN_BENCH_LARGE_MB, TALVERIN_BENCH_ROUNDS;
TALVERIN_BENCH_DIR names the folder in which the temporary folder is made, and TALVERIN_BENCH_KEEP=1
keeps it (the inputs, the outputs and the callgrind files) instead of removing it.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

MB = 1_000_000
SMALL_MB = 10
KIB_PER_MIB = 1024

SPEED_TARGET = 8.0  # times the stdio baseline's speed
INSTRUCTION_TARGET = 8.0  # times fewer instructions than the stdio baseline
FLOOR_TARGET = 50.0  # percent of the read floor's throughput, for restart
MEMORY_LIMIT_KIB = 8 * KIB_PER_MIB
# Peaks of the two sizes count as the same when they differ by no more than 64 pages. The kernel
# keeps its resident-page counts per processor and adds them up in batches, so a peak read back
# from rusage is exact only to some tens of pages (runs without address-space randomisation still
# differ by up to 42 pages); memory that grew with the input would add far more between 10 MB and
# the large size. Each peak is the largest of several runs.
MEMORY_SAME_KIB = 256
PEAK_RUNS_SMALL = 5


@dataclass
class Format:
    name: str  # as the table shows it
    kind: str  # as bench_generate names it
    extension: str
    program: str


CONVERSIONS = [
    Format("MP250", "mp250", ".grc", "norite"),
    Format("SPA", "spa", ".spa", "dacite"),
    Format("RDB", "rdb", ".rdb", "gneiss"),
]
RESULTS = Format("results", "res", ".res", "restart")


class BenchError(Exception):
    pass


@dataclass
class Run:
    seconds: float
    peak_kib: int


@dataclass
class Job:
    """One command, run in the work folder; `output` is removed before each run, so that every
    run creates its file anew (and restart, which refuses to overwrite, can run again)."""

    title: str
    argv: list
    output: str = None


@dataclass
class Row:
    program: str
    input_name: str
    restart: bool = False  # measured against the read floor, not a stdio baseline
    missing: bool = False
    input_bytes: int = 0
    times: list = field(default_factory=list)  # ours, per round
    ratios: list = field(default_factory=list)  # per round: baseline/ours, or floor/ours in %
    baseline_times: list = field(default_factory=list)
    floor_times: list = field(default_factory=list)
    copy_times: list = field(default_factory=list)  # restart's row: the block copy
    copy_ratios: list = field(default_factory=list)  # floor/copy in %, per round
    write_times: list = field(default_factory=list)  # restart's row: the write floor
    bound_ratios: list = field(default_factory=list)  # floor/(floor+write) in %, per round
    peak_small_kib: int = 0
    peak_large_kib: int = 0
    instructions: int = None
    baseline_instructions: int = None
    output_check: str = ""


class Bench:
    def __init__(self, options, work):
        self.options = options
        self.work = work

    def path(self, name):
        return os.path.join(self.work, name)

    def measure(self, job):
        if job.output:
            remove_if_present(self.path(job.output))
        done = subprocess.run(
            [self.options.measure, "-C", self.work, *job.argv],
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
            check=False,
        )
        fields = dict(item.split("=", 1) for item in done.stdout.split())
        if done.returncode != 0 or fields.get("status") != "0":
            raise BenchError(
                f"{job.title} failed (status {fields.get('status', '?')}): "
                f"{' '.join(job.argv)}\n{done.stderr}"
            )
        return Run(float(fields["seconds"]), int(fields["peak_kib"]))

    def count_instructions(self, job, name):
        """Instructions that the whole process executed, by callgrind."""
        if job.output:
            remove_if_present(self.path(job.output))
        out_file = self.path(f"callgrind.{name}")
        done = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", *job.argv],
            cwd=self.work,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
            check=False,
        )
        if done.returncode != 0:
            raise BenchError(f"{job.title} failed under callgrind:\n{done.stderr}")
        with open(out_file, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                if line.startswith(("summary:", "totals:")):
                    return int(line.split()[1])
        raise BenchError(f"no instruction count in {out_file}")


def remove_if_present(name):
    try:
        os.remove(name)
    except FileNotFoundError:
        pass


def environment_override(name, value, convert):
    text = os.environ.get(name)
    return convert(text) if text else value


def parse_options():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--generate", required=True)
    parser.add_argument("--measure", required=True)
    parser.add_argument("--read-floor", required=True)
    parser.add_argument("--write-floor", required=True)
    parser.add_argument("--baseline", action="append", default=[], metavar="FORMAT=PATH")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--large-mb", type=float, default=200)
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--seed", type=int, default=6)
    parser.add_argument("--table-file")
    options = parser.parse_args()
    options.large_mb = environment_override("TALVERIN_BENCH_LARGE_MB", options.large_mb, float)
    options.rounds = environment_override("TALVERIN_BENCH_ROUNDS", options.rounds, int)
    if options.rounds < 1 or options.large_mb <= 0:
        parser.error("the rounds and the large size must be positive")
    # The programs run in the work folder: every path must hold from there.
    for tool in ("generate", "measure", "read_floor", "write_floor"):
        setattr(options, tool, os.path.abspath(getattr(options, tool)))
    options.baselines = named_paths(options.baseline)
    options.programs = named_paths(options.program)
    return options


def named_paths(items):
    """{"NAME": "/absolute/path"} from ["NAME=path", ...]."""
    pairs = (item.split("=", 1) for item in items)
    return {name: os.path.abspath(path) for name, path in pairs}


def size_label(megabytes):
    return f"{megabytes:g}MB"


def generate_inputs(bench, formats, sizes):
    for fmt in formats:
        for megabytes in sizes:
            name = f"{fmt.kind}_{size_label(megabytes)}{fmt.extension}"
            start = time.perf_counter()
            subprocess.run(
                [bench.options.generate, fmt.kind, f"{megabytes:g}", str(bench.options.seed),
                 bench.path(name)],
                check=True,
            )
            print(f"  generated {name}: {os.path.getsize(bench.path(name)) / MB:.1f} MB "
                  f"in {time.perf_counter() - start:.1f} s")


def input_name(fmt, megabytes):
    return f"{fmt.kind}_{size_label(megabytes)}{fmt.extension}"


def floor_job(fmt, megabytes, options):
    return Job("read floor", [options.read_floor, input_name(fmt, megabytes)])


def baseline_job(fmt, megabytes, options):
    out = f"{fmt.kind}_{size_label(megabytes)}_stdio.pts"
    return Job(f"stdio {fmt.name}", [options.baselines[fmt.name], input_name(fmt, megabytes), out],
               out)


def copy_job(fmt, megabytes, options):
    out = f"{fmt.kind}_{size_label(megabytes)}_copy{fmt.extension}"
    return Job("block copy", [options.read_floor, input_name(fmt, megabytes), out], out)


def write_job(fmt, megabytes, options, size):
    """Writes `size` bytes, as many as the input holds, into a new file, reading nothing."""
    out = f"{fmt.kind}_{size_label(megabytes)}_written{fmt.extension}"
    return Job("write floor", [options.write_floor, str(size), out], out)


def program_job(fmt, megabytes, options):
    if fmt is RESULTS:
        # restart old new: reads old.res, creates new.res
        label = size_label(megabytes)
        old = input_name(fmt, megabytes)[: -len(fmt.extension)]
        return Job("restart", [options.programs["restart"], old, f"new_{label}"],
                   f"new_{label}.res")
    out = f"{fmt.kind}_{size_label(megabytes)}_{fmt.program}.pts"
    return Job(fmt.program, [options.programs[fmt.program], input_name(fmt, megabytes), out], out)


def first_difference(ours, theirs):
    with open(ours, "rb") as a, open(theirs, "rb") as b:
        for number, (line_a, line_b) in enumerate(zip(a, b), start=1):
            if line_a != line_b:
                return f"line {number}: {line_a!r} where the baseline has {line_b!r}"
    return "one file is a prefix of the other"


def same_bytes(name_a, name_b):
    if os.path.getsize(name_a) != os.path.getsize(name_b):
        return False
    with open(name_a, "rb") as a, open(name_b, "rb") as b:
        while True:
            block_a, block_b = a.read(1 << 20), b.read(1 << 20)
            if block_a != block_b:
                return False
            if not block_a:
                return True


def check_conversion(bench, fmt, row):
    """Our points file must be the stdio baseline's, byte for byte."""
    ours = program_job(fmt, SMALL_MB, bench.options)
    theirs = baseline_job(fmt, SMALL_MB, bench.options)
    bench.measure(ours)
    bench.measure(theirs)
    if same_bytes(bench.path(ours.output), bench.path(theirs.output)):
        row.output_check = "same bytes as the stdio baseline"
    else:
        row.output_check = "DIFFERS from the stdio baseline: " + first_difference(
            bench.path(ours.output), bench.path(theirs.output))


def check_restart(bench, row):
    """The new file must be a comment block followed by exactly the old file's boundary results:
    its first run of data lines after the leading comment lines."""
    job = program_job(RESULTS, SMALL_MB, bench.options)
    bench.measure(job)
    with open(bench.path(input_name(RESULTS, SMALL_MB)), "rb") as old:
        lines = iter(old)
        boundary = []
        for line in lines:
            if not line.startswith(b"*"):
                boundary.append(line)
                break
        for line in lines:
            if line.startswith(b"*"):
                break
            boundary.append(line)
    with open(bench.path(job.output), "rb") as new:
        written = new.readlines()
    head = 0
    while head < len(written) and written[head].startswith(b"*"):
        head += 1
    if head > 0 and written[head:] == boundary:
        row.output_check = f"comment block, then the {len(boundary)} boundary-result lines"
    else:
        row.output_check = "DIFFERS from the old file's boundary results"


def peak_of(bench, job, runs):
    return max(bench.measure(job).peak_kib for _ in range(runs))


def run_rounds(bench, rows, formats, large_mb):
    """Each round runs, for every format, the read floor, then the stdio baseline (for restart: the
    block copy), then our program, one right after the other."""
    options = bench.options
    plans = []
    for fmt in formats:
        row = rows[fmt.program]
        if row.missing:
            continue
        second = copy_job if fmt is RESULTS else baseline_job
        write = write_job(fmt, large_mb, options, row.input_bytes) if fmt is RESULTS else None
        plans.append((row, floor_job(fmt, large_mb, options), second(fmt, large_mb, options),
                      write, program_job(fmt, large_mb, options)))
    # One round to warm the caches; only its peaks count.
    for row, floor, second, write, ours in plans:
        bench.measure(floor)
        bench.measure(second)
        if write:
            bench.measure(write)
        row.peak_large_kib = bench.measure(ours).peak_kib
    for number in range(1, options.rounds + 1):
        start = time.perf_counter()
        for row, floor, second, write, ours in plans:
            floor_run = bench.measure(floor)
            second_run = bench.measure(second)
            write_run = bench.measure(write) if write else None
            our_run = bench.measure(ours)
            row.floor_times.append(floor_run.seconds)
            row.times.append(our_run.seconds)
            row.peak_large_kib = max(row.peak_large_kib, our_run.peak_kib)
            if row.restart:
                row.copy_times.append(second_run.seconds)
                row.copy_ratios.append(100.0 * floor_run.seconds / second_run.seconds)
                row.write_times.append(write_run.seconds)
                row.bound_ratios.append(
                    100.0 * floor_run.seconds / (floor_run.seconds + write_run.seconds))
                row.ratios.append(100.0 * floor_run.seconds / our_run.seconds)
            else:
                row.baseline_times.append(second_run.seconds)
                row.ratios.append(second_run.seconds / our_run.seconds)
        print(f"  round {number}/{options.rounds}: {time.perf_counter() - start:.1f} s")


def mib(kib):
    return f"{kib / KIB_PER_MIB:.1f} MiB"


def throughput(row, times):
    return row.input_bytes / statistics.median(times) / MB


def table_lines(rows, options, valgrind):
    large = size_label(options.large_mb)
    lines = [
        f"| program | input | MB/s | x baseline | instructions: baseline / ours "
        f"| peak RSS {size_label(SMALL_MB)} | peak RSS {large} | stdio baseline MB/s "
        f"| read floor MB/s |",
        "|---|---|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for row in rows.values():
        if row.missing:
            lines.append(f"| {row.program} | {row.input_name} | missing: not built in this "
                         f"tree | | | | | | |")
            continue
        restart = row.restart
        ratio = statistics.median(row.ratios)
        speed = f"{ratio:.0f}% of read floor" if restart else f"{ratio:.1f}x"
        if restart or not valgrind:
            instructions = "-" if restart else "no valgrind"
        else:
            instructions = f"{row.baseline_instructions / row.instructions:.1f}x"
        baseline = "-" if restart else f"{throughput(row, row.baseline_times):.0f}"
        lines.append(
            f"| {row.program} | {row.input_name} | {throughput(row, row.times):.0f} | {speed} "
            f"| {instructions} | {mib(row.peak_small_kib)} | {mib(row.peak_large_kib)} "
            f"| {baseline} | {throughput(row, row.floor_times):.0f} |"
        )
    return lines


def copy_lines(row):
    """What writing costs: the read floor copying the results file in 1 MiB blocks, and the write
    floor writing as many bytes from memory, reading nothing."""
    if row.missing:
        return []
    return [
        "",
        f"Block copy of the results file (the read floor also writing each 1 MiB block to a new "
        f"file): {throughput(row, row.copy_times):.0f} MB/s, "
        f"{statistics.median(row.copy_ratios):.0f}% of the read floor.",
        "",
        f"Write floor (as many bytes written from memory into a new file in 1 MiB blocks, nothing "
        f"read): {throughput(row, row.write_times):.0f} MB/s. A program that reads the file at "
        f"the read floor's speed and writes it at this one, on one thread, reaches about "
        f"{statistics.median(row.bound_ratios):.0f}% of the read floor.",
    ]


def target_lines(rows, valgrind):
    """One line per target: what was measured and whether the target is met."""
    lines = []
    unmet = 0

    def verdict(program, what, met):
        nonlocal unmet
        unmet += 0 if met else 1
        lines.append(f"- {program}: {what}: {'met' if met else 'NOT MET'}")

    for row in rows.values():
        if row.missing:
            unmet += 1
            lines.append(f"- {row.program}: missing, its targets are not measured: NOT MET")
            continue
        restart = row.restart
        ratio = statistics.median(row.ratios)
        if restart:
            verdict(row.program, f"throughput {ratio:.0f}% of the read floor (target >= "
                                 f"{FLOOR_TARGET:.0f}%)", ratio >= FLOOR_TARGET)
        else:
            if valgrind:
                fewer = row.baseline_instructions / row.instructions
                verdict(row.program, f"{fewer:.1f}x fewer instructions than the stdio baseline "
                                     f"(target >= {INSTRUCTION_TARGET:g}x)",
                        fewer >= INSTRUCTION_TARGET)
            else:
                verdict(row.program, "instructions not counted (valgrind not found)", False)
            verdict(row.program, f"{ratio:.1f}x the speed of the stdio baseline (target >= "
                                 f"{SPEED_TARGET:g}x)", ratio >= SPEED_TARGET)
        small, large = row.peak_small_kib, row.peak_large_kib
        verdict(row.program,
                f"peak RSS {mib(small)} and {mib(large)} (target <= {mib(MEMORY_LIMIT_KIB)}, "
                f"the same for both sizes: within {MEMORY_SAME_KIB} KiB)",
                max(small, large) <= MEMORY_LIMIT_KIB and abs(large - small) <= MEMORY_SAME_KIB)
        verdict(row.program, f"output {row.output_check}", not row.output_check.startswith("DIFF"))
    lines.append("")
    lines.append("All targets met." if unmet == 0 else f"{unmet} target(s) not met.")
    return lines


def run(options, work):
    bench = Bench(options, work)
    valgrind = shutil.which("valgrind") is not None
    rows = {}
    present = []
    for fmt in CONVERSIONS + [RESULTS]:
        row = Row(fmt.program, f"{fmt.name} {fmt.extension}", restart=fmt is RESULTS)
        row.missing = fmt.program not in options.programs
        rows[fmt.program] = row
        if row.missing:
            print(f"{fmt.program}: MISSING - no {fmt.program} program in this build; its row is "
                  f"skipped")
        else:
            present.append(fmt)
    if not valgrind:
        print("valgrind: not found - instruction counts are skipped")

    print(f"Generating inputs of {SMALL_MB} and {options.large_mb:g} MB in {work}")
    generate_inputs(bench, present, [SMALL_MB, options.large_mb])
    for fmt in present:
        rows[fmt.program].input_bytes = os.path.getsize(bench.path(input_name(fmt,
                                                                              options.large_mb)))

    print(f"Checking outputs and memory on the {SMALL_MB} MB inputs")
    for fmt in present:
        row = rows[fmt.program]
        if fmt is RESULTS:
            check_restart(bench, row)
        else:
            check_conversion(bench, fmt, row)
        row.peak_small_kib = peak_of(bench, program_job(fmt, SMALL_MB, options), PEAK_RUNS_SMALL)

    print(f"Timing {options.rounds} interleaved rounds on the {options.large_mb:g} MB inputs")
    run_rounds(bench, rows, present, options.large_mb)

    if valgrind:
        print(f"Counting instructions with callgrind on the {SMALL_MB} MB inputs")
        for fmt in present:
            row = rows[fmt.program]
            if fmt is RESULTS:
                continue
            row.baseline_instructions = bench.count_instructions(
                baseline_job(fmt, SMALL_MB, options), f"stdio_{fmt.kind}")
            row.instructions = bench.count_instructions(program_job(fmt, SMALL_MB, options),
                                                        fmt.program)
            print(f"  {fmt.program}: {row.instructions:,} instructions, stdio baseline "
                  f"{row.baseline_instructions:,}")

    report = [
        f"Inputs of {SMALL_MB} and {options.large_mb:g} MB (seed {options.seed}); speeds on the "
        f"{options.large_mb:g} MB inputs, median of {options.rounds} interleaved rounds; "
        f"instructions on the {SMALL_MB} MB inputs.",
        "",
        *table_lines(rows, options, valgrind),
        *copy_lines(rows["restart"]),
        "",
        "Targets:",
        "",
        *target_lines(rows, valgrind),
    ]
    print()
    print("\n".join(report))
    if options.table_file:
        with open(options.table_file, "w", encoding="utf-8") as out:
            out.write("\n".join(report) + "\n")


def main():
    options = parse_options()
    parent = os.environ.get("TALVERIN_BENCH_DIR") or None
    work = tempfile.mkdtemp(prefix="talverin-bench-", dir=parent)
    keep = os.environ.get("TALVERIN_BENCH_KEEP") == "1"
    start = time.perf_counter()
    try:
        run(options, work)
    except (BenchError, subprocess.CalledProcessError) as error:
        print(f"benchmark failed: {error}", file=sys.stderr)
        return 1
    finally:
        if keep:
            print(f"The inputs, outputs and callgrind files are kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    print(f"\nThe benchmark took {time.perf_counter() - start:.0f} s.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
