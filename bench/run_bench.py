#!/usr/bin/env python3
"""Benchmarks the package's programs and prints the tables.

Generates deterministic inputs in a temporary folder: for each event format (MP250, SPA, RDB) a
typical file, a varied one and one of passed-over lines only; solved results files of typical and of
six-byte lines; each of 10 MB and of a large size. Checks every program's output on the 10 MB
inputs, then runs, in interleaved rounds on the large inputs, each program right after its
references: the read floor and the classic C stdio version of each conversion; for restart the
read floor, the block copy and cp. Speed figures are ratios taken within each round, then the
median over the rounds. Where valgrind is present, callgrind counts the instructions of each
converter and its stdio version on the 10 MB inputs. Peak resident memory comes from the rusage of
each ended process (bench_measure). Exits with status 1 when a target is not met.

With --count-only it times nothing: it counts, on the 10 MB inputs of every shape, the instructions
of the four programs and of the stdio versions of the conversions, and compares the programs' counts
with the --instruction-baseline file (run by the check-instructions target, in CI on every run);
--update-baseline, or TALVERIN_UPDATE_BASELINE=1, writes them into that file instead.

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
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field
from typing import Callable

MB = 1_000_000
SMALL_MB = 10
KIB_PER_MIB = 1024
# Generating inputs and counting instructions give the same result however busy the machine is,
# so they run side by side; nothing that is timed does.
SIDE_BY_SIDE = 6

MEMORY_LIMIT_KIB = 8 * KIB_PER_MIB
# Peaks of the two sizes count as the same when they differ by no more than 64 pages. The kernel
# keeps its resident-page counts per processor and adds them up in batches, so a peak read back
# from rusage is exact only to some tens of pages (runs without address-space randomisation still
# differ by up to 42 pages); memory that grew with the input would add far more between 10 MB and
# the large size. Each peak is the largest of several runs.
MEMORY_SAME_KIB = 256
PEAK_RUNS_SMALL = 5

OURS = "ours"
READ_FLOOR = "read floor"
STDIO = "stdio"
BLOCK_COPY = "block copy"
CP = "cp"


class BenchError(Exception):
    pass


# ---- What is measured: formats, shapes of input, targets


@dataclass(frozen=True)
class Speed:
    """Our program at least `least` times as fast as `reference`, in the same rounds."""

    reference: str
    least: float
    percent: bool = False  # shown as a share of the reference's throughput

    def verdict(self, row):
        ratio = row.speed_ratio(OURS, self.reference)
        if self.percent:
            return (f"{100 * ratio:.0f}% of the {self.reference}'s throughput "
                    f"(target >= {100 * self.least:.0f}%)", ratio >= self.least)
        return (f"{ratio:.1f}x the speed of the {self.reference} baseline "
                f"(target >= {self.least:g}x)", ratio >= self.least)


# How many times fewer instructions than the stdio baseline, by the compiler that built both.
FEWER_INSTRUCTIONS = {"gcc": 12.0, "clang": 11.0}


@dataclass(frozen=True)
class Instructions:
    """At least FEWER_INSTRUCTIONS times fewer instructions than the stdio baseline, by callgrind."""

    def verdict(self, row):
        if row.instructions is None:
            return "instructions not counted (valgrind not found)", False
        fewer = FEWER_INSTRUCTIONS[row.compiler]
        ratio = row.instruction_ratio()
        return (f"{ratio:.2f}x fewer instructions than the stdio baseline built with "
                f"{row.compiler} (target >= {fewer:g}x)", ratio >= fewer)


@dataclass(frozen=True)
class Throughput:
    """At least `least` MB/s on the large input, from the median time."""

    least: float

    def verdict(self, row):
        speed = row.throughput(OURS)
        return f"{speed:.0f} MB/s (target >= {self.least:g} MB/s)", speed >= self.least


@dataclass(frozen=True)
class Shape:
    """One kind of input that bench_generate writes for a format, and what is measured on it."""

    name: str  # as bench_generate names it
    title: str  # as the tables show it
    references: tuple  # the jobs timed right before ours in each round
    targets: tuple
    size_share: float = 1.0  # of the 10 MB and the large size
    counted: bool = False  # instructions counted, ours against the stdio baseline


BASELINE_TARGETS = (Instructions(), Speed(STDIO, 10.0))
CONVERTER_SHAPES = (
    Shape("typical", "typical", (READ_FLOOR, STDIO), BASELINE_TARGETS, counted=True),
    Shape("varied", "varied", (READ_FLOOR, STDIO), BASELINE_TARGETS, counted=True),
    Shape("passed-over", "passed-over lines", (READ_FLOOR,), (Throughput(1000.0),)),
)
COPY_REFERENCES = (READ_FLOOR, BLOCK_COPY, CP)
RESULTS_SHAPES = (
    Shape("typical", "typical", COPY_REFERENCES, (Speed(BLOCK_COPY, 0.95, percent=True),)),
    # 30 million six-byte lines at the default large size of 200 MB
    Shape("short-lines", "six-byte lines", COPY_REFERENCES, (Speed(BLOCK_COPY, 0.90, percent=True),),
          size_share=0.9),
)


@dataclass(frozen=True)
class Format:
    name: str  # as the tables show it
    kind: str  # as bench_generate names it
    extension: str
    program: str
    shapes: tuple

    @property
    def converter(self):
        return self.program != "restart"


FORMATS = (
    Format("MP250", "mp250", ".grc", "norite", CONVERTER_SHAPES),
    Format("SPA", "spa", ".spa", "dacite", CONVERTER_SHAPES),
    Format("RDB", "rdb", ".rdb", "gneiss", CONVERTER_SHAPES),
    Format("results", "res", ".res", "restart", RESULTS_SHAPES),
)


@dataclass
class Row:
    """One program on one shape of input: the measurements of one line of a table."""

    fmt: Format
    shape: Shape
    input_bytes: int = 0  # of the large input
    times: dict = field(default_factory=dict)  # seconds per round, by job: OURS and each reference
    peak_small_kib: int = 0
    peak_large_kib: int = 0
    instructions: dict = None  # by job: OURS and STDIO
    output_check: str = ""
    compiler: str = "gcc"  # that built the programs and the stdio baselines

    @property
    def label(self):
        return f"{self.fmt.program}, {self.shape.title}"

    def speed_ratio(self, faster, slower):
        """How many times as fast `faster` ran as `slower`: the median of the per-round ratios."""
        return statistics.median(s / f for f, s in zip(self.times[faster], self.times[slower]))

    def throughput(self, job):
        return self.input_bytes / statistics.median(self.times[job]) / MB

    def instruction_ratio(self):
        return self.instructions[STDIO] / self.instructions[OURS]


# ---- Running jobs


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


def side_by_side(work, items):
    """work(item) for every item, several at a time; the results in the order of the items."""
    with ThreadPoolExecutor(max_workers=SIDE_BY_SIDE) as pool:
        return list(pool.map(work, items))


# ---- Options


def environment_override(name, value, convert):
    text = os.environ.get(name)
    return convert(text) if text else value


def parse_options():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--generate", required=True)
    parser.add_argument("--measure", help="needed unless --count-only")
    parser.add_argument("--read-floor", help="needed unless --count-only")
    parser.add_argument("--baseline", action="append", default=[], metavar="FORMAT=PATH")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--large-mb", type=float, default=200)
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--seed", type=int, default=6)
    parser.add_argument("--table-file")
    parser.add_argument("--compiler", choices=sorted(FEWER_INSTRUCTIONS), default="gcc",
                        help="the compiler that built the programs and the stdio baselines")
    parser.add_argument("--compiler-version", default="")
    parser.add_argument("--count-only", action="store_true",
                        help="only count instructions on the 10 MB inputs and compare them with "
                             "the --instruction-baseline file")
    parser.add_argument("--instruction-baseline", metavar="FILE")
    parser.add_argument("--update-baseline", action="store_true",
                        help="with --count-only: write this compiler's counts into the baseline "
                             "file instead of comparing them (or TALVERIN_UPDATE_BASELINE=1)")
    options = parser.parse_args()
    options.update_baseline = options.update_baseline or \
        os.environ.get("TALVERIN_UPDATE_BASELINE") == "1"
    if options.count_only and not options.instruction_baseline:
        parser.error("--count-only needs --instruction-baseline")
    if not options.count_only and not (options.measure and options.read_floor):
        parser.error("the timed benchmark needs --measure and --read-floor")
    options.large_mb = environment_override("TALVERIN_BENCH_LARGE_MB", options.large_mb, float)
    options.rounds = environment_override("TALVERIN_BENCH_ROUNDS", options.rounds, int)
    if options.rounds < 1 or options.large_mb <= 0:
        parser.error("the rounds and the large size must be positive")
    # The programs run in the work folder: every path must hold from there.
    for tool in ("generate", "measure", "read_floor"):
        if getattr(options, tool):
            setattr(options, tool, os.path.abspath(getattr(options, tool)))
    options.baselines = named_paths(options.baseline)
    options.programs = named_paths(options.program)
    return options


def named_paths(items):
    """{"NAME": "/absolute/path"} from ["NAME=path", ...]."""
    pairs = (item.split("=", 1) for item in items)
    return {name: os.path.abspath(path) for name, path in pairs}


def cp_command(work):
    """coreutils cp, told never to share the file's blocks (--reflink=never, where it knows the
    option), so that it copies the bytes as the others must."""
    cp = shutil.which("cp")
    if cp is None:
        raise BenchError("cp not found")
    probe = os.path.join(work, "cp-probe")
    with open(probe, "w", encoding="ascii") as out:
        out.write("probe\n")
    done = subprocess.run([cp, "--reflink=never", probe, probe + ".copy"],
                          stderr=subprocess.DEVNULL, check=False)
    remove_if_present(probe)
    remove_if_present(probe + ".copy")
    return [os.path.abspath(cp)] + (["--reflink=never"] if done.returncode == 0 else [])


# ---- Inputs and jobs


def size_label(megabytes):
    return f"{megabytes:g}MB"


@dataclass(frozen=True)
class Input:
    fmt: Format
    shape: Shape
    megabytes: float  # as asked for, before the shape's share

    @property
    def stem(self):
        return f"{self.fmt.kind}_{self.shape.name}_{size_label(self.megabytes)}"

    @property
    def name(self):
        return self.stem + self.fmt.extension


def generate(bench, source):
    start = time.perf_counter()
    size = source.megabytes * source.shape.size_share
    subprocess.run([bench.options.generate, source.fmt.kind, source.shape.name, f"{size:g}",
                    str(bench.options.seed), bench.path(source.name)], check=True)
    return (f"  generated {source.name}: {os.path.getsize(bench.path(source.name)) / MB:.1f} MB "
            f"in {time.perf_counter() - start:.1f} s")


def floor_job(options, source):
    return Job(READ_FLOOR, [options.read_floor, source.name])


def stdio_job(options, source):
    out = f"{source.stem}_stdio.pts"
    return Job(f"stdio {source.fmt.name}", [options.baselines[source.fmt.name], source.name, out],
               out)


def block_copy_job(options, source):
    out = f"{source.stem}_copy{source.fmt.extension}"
    return Job(BLOCK_COPY, [options.read_floor, source.name, out], out)


def cp_job(options, source):
    out = f"{source.stem}_cp{source.fmt.extension}"
    return Job(CP, [*options.cp, source.name, out], out)


REFERENCE_JOBS = {READ_FLOOR: floor_job, STDIO: stdio_job, BLOCK_COPY: block_copy_job, CP: cp_job}


def program_job(options, source):
    program = options.programs[source.fmt.program]
    if not source.fmt.converter:
        # restart old new: reads old.res, creates new.res
        return Job("restart", [program, source.stem, f"new_{source.stem}"],
                   f"new_{source.stem}{source.fmt.extension}")
    out = f"{source.stem}_{source.fmt.program}.pts"
    return Job(source.fmt.program, [program, source.name, out], out)


# ---- Checking the outputs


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


def check_conversion(bench, source):
    """Our points file must be the stdio baseline's, byte for byte."""
    bench.measure(program_job(bench.options, source))
    bench.measure(stdio_job(bench.options, source))
    return compare_conversion(bench, source)


def compare_conversion(bench, source):
    """The points files that our program and the stdio baseline have written."""
    ours = program_job(bench.options, source)
    theirs = stdio_job(bench.options, source)
    if same_bytes(bench.path(ours.output), bench.path(theirs.output)):
        return "same bytes as the stdio baseline"
    return "DIFFERS from the stdio baseline: " + first_difference(bench.path(ours.output),
                                                                  bench.path(theirs.output))


def boundary_results(lines):
    """The first run of data lines after the leading comment lines."""
    boundary = []
    for line in lines:
        if line.startswith(b"*"):
            if boundary:
                break
        else:
            boundary.append(line)
    return boundary


def check_restart(bench, source):
    """The new file must be a comment block followed by exactly the old file's boundary results."""
    bench.measure(program_job(bench.options, source))
    return compare_restart(bench, source)


def compare_restart(bench, source):
    """The results file that restart has written."""
    job = program_job(bench.options, source)
    with open(bench.path(source.name), "rb") as old:
        boundary = boundary_results(old)
    with open(bench.path(job.output), "rb") as new:
        written = new.readlines()
    head = 0
    while head < len(written) and written[head].startswith(b"*"):
        head += 1
    if head > 0 and written[head:] == boundary:
        return f"comment block, then the {len(boundary)} boundary-result lines"
    return "DIFFERS from the old file's boundary results"


def check_outputs(bench, rows):
    for row in rows:
        source = Input(row.fmt, row.shape, SMALL_MB)
        check = check_conversion if row.fmt.converter else check_restart
        row.output_check = check(bench, source)
        job = program_job(bench.options, source)
        row.peak_small_kib = max(bench.measure(job).peak_kib for _ in range(PEAK_RUNS_SMALL))


# ---- Timing and counting


@dataclass
class Plan:
    """The jobs of one row in one round: its references, then ours."""

    row: Row
    jobs: list  # (title, Job)


def plan_of(options, row):
    source = Input(row.fmt, row.shape, options.large_mb)
    jobs = [(title, REFERENCE_JOBS[title](options, source)) for title in row.shape.references]
    return Plan(row, jobs + [(OURS, program_job(options, source))])


def run_rounds(bench, rows):
    """Each round runs, for every row, its references and then our program, one right after the
    other. One round first warms the caches; only its peaks count."""
    plans = [plan_of(bench.options, row) for row in rows]
    for plan in plans:
        for title, job in plan.jobs:
            run = bench.measure(job)
            if title == OURS:
                plan.row.peak_large_kib = run.peak_kib
    for number in range(1, bench.options.rounds + 1):
        start = time.perf_counter()
        for plan in plans:
            for title, job in plan.jobs:
                run = bench.measure(job)
                plan.row.times.setdefault(title, []).append(run.seconds)
                if title == OURS:
                    plan.row.peak_large_kib = max(plan.row.peak_large_kib, run.peak_kib)
        print(f"  round {number}/{bench.options.rounds}: {time.perf_counter() - start:.1f} s")


def count_row_instructions(bench, rows):
    counted = [row for row in rows if row.shape.counted]
    work = []
    for row in counted:
        source = Input(row.fmt, row.shape, SMALL_MB)
        work.append((stdio_job(bench.options, source), f"stdio_{row.fmt.kind}.{row.shape.name}"))
        work.append((program_job(bench.options, source), f"{row.fmt.program}.{row.shape.name}"))
    counts = side_by_side(lambda item: bench.count_instructions(*item), work)
    for number, row in enumerate(counted):
        row.instructions = {STDIO: counts[2 * number], OURS: counts[2 * number + 1]}
        print(f"  {row.label}: {row.instructions[OURS]:,} instructions, stdio baseline "
              f"{row.instructions[STDIO]:,}")


# ---- The tables and the verdicts


def mib(kib):
    return f"{kib / KIB_PER_MIB:.1f} MiB"


@dataclass(frozen=True)
class Column:
    title: str
    cell: Callable  # Row -> str
    numeric: bool = True


def ratio_cell(reference):
    def cell(row):
        if reference not in row.shape.references:
            return "-"
        ratio = row.speed_ratio(OURS, reference)
        return f"{100 * ratio:.0f}%" if reference == BLOCK_COPY else f"{ratio:.1f}x"
    return cell


def throughput_cell(job):
    return lambda row: f"{row.throughput(job):.0f}" if job in row.times else "-"


def instructions_cell(row):
    if not row.shape.counted:
        return "-"
    return "no valgrind" if row.instructions is None else f"{row.instruction_ratio():.1f}x"


def common_columns():
    return [
        Column("program", lambda row: row.fmt.program, numeric=False),
        Column("input", lambda row: f"{row.fmt.name} {row.fmt.extension}, {row.shape.title}",
               numeric=False),
        Column("MB/s", throughput_cell(OURS)),
    ]


def peak_columns(large):
    return [
        Column(f"peak RSS {size_label(SMALL_MB)}", lambda row: mib(row.peak_small_kib)),
        Column(f"peak RSS {large}", lambda row: mib(row.peak_large_kib)),
    ]


def converter_columns(large):
    return [
        *common_columns(),
        Column("x stdio", ratio_cell(STDIO)),
        Column("instructions: stdio / ours", instructions_cell),
        *peak_columns(large),
        Column("stdio MB/s", throughput_cell(STDIO)),
        Column("read floor MB/s", throughput_cell(READ_FLOOR)),
    ]


def restart_columns(large):
    return [
        *common_columns(),
        Column("of block copy", ratio_cell(BLOCK_COPY)),
        *peak_columns(large),
        Column("block copy MB/s", throughput_cell(BLOCK_COPY)),
        Column("cp MB/s", throughput_cell(CP)),
        Column("cp of block copy",
               lambda row: f"{100 * row.speed_ratio(CP, BLOCK_COPY):.0f}%"),
        Column("read floor MB/s", throughput_cell(READ_FLOOR)),
    ]


def table_lines(rows, columns, missing):
    lines = [
        "| " + " | ".join(column.title for column in columns) + " |",
        "|" + "|".join("---:" if column.numeric else "---" for column in columns) + "|",
    ]
    for row in rows:
        if row.fmt.program in missing:
            cells = [row.fmt.program, f"{row.fmt.name} {row.fmt.extension}, {row.shape.title}",
                     "missing: not built in this tree"] + [""] * (len(columns) - 3)
        else:
            cells = [column.cell(row) for column in columns]
        lines.append("| " + " | ".join(cells) + " |")
    return lines


class Verdicts:
    def __init__(self):
        self.lines = []
        self.unmet = 0

    def add(self, label, what, met):
        self.unmet += 0 if met else 1
        self.lines.append(f"- {label}: {what}: {'met' if met else 'NOT MET'}")

    def summary(self):
        return "All targets met." if self.unmet == 0 else f"{self.unmet} target(s) not met."


def memory_verdict(verdicts, program, rows):
    """Peak RSS within the limit on every input, and the same at 10 MB and the large size."""
    small = max(row.peak_small_kib for row in rows)
    large = max(row.peak_large_kib for row in rows)
    same = all(abs(row.peak_large_kib - row.peak_small_kib) <= MEMORY_SAME_KIB for row in rows)
    verdicts.add(program, f"peak RSS at most {mib(small)} at {size_label(SMALL_MB)} and "
                          f"{mib(large)} at the large size over its {len(rows)} inputs (target <= "
                          f"{mib(MEMORY_LIMIT_KIB)}, and each input's two the same: within "
                          f"{MEMORY_SAME_KIB} KiB)",
                 max(small, large) <= MEMORY_LIMIT_KIB and same)


def target_lines(rows, missing):
    """One line per target: what was measured and whether the target is met."""
    verdicts = Verdicts()
    for fmt in FORMATS:
        if fmt.program in missing:
            verdicts.add(fmt.program, "missing, its targets are not measured", False)
            continue
        own = [row for row in rows if row.fmt is fmt]
        for row in own:
            for target in row.shape.targets:
                verdicts.add(row.label, *target.verdict(row))
            verdicts.add(row.label, f"output {row.output_check}",
                         not row.output_check.startswith("DIFF"))
        memory_verdict(verdicts, fmt.program, own)
    return verdicts


def report_lines(options, rows, missing):
    """The tables and the verdicts, and how many targets are not met."""
    large = size_label(options.large_mb)
    verdicts = target_lines(rows, missing)
    converters = [row for row in rows if row.fmt.converter]
    results = [row for row in rows if not row.fmt.converter]
    return [
        f"Inputs of {SMALL_MB} and {options.large_mb:g} MB (seed {options.seed}; the six-byte "
        f"lines 0.9 of that); speeds on the large inputs, median of {options.rounds} interleaved "
        f"rounds; instructions on the {SMALL_MB} MB inputs.",
        "",
        *table_lines(converters, converter_columns(large), missing),
        "",
        *table_lines(results, restart_columns(large), missing),
        "",
        "Targets:",
        "",
        *verdicts.lines,
        "",
        verdicts.summary(),
    ], verdicts.unmet


# ---- The instruction check: counts against the baseline file, without timing anything

# A count more than this share above its baseline fails the check.
INSTRUCTION_TOLERANCE = 0.02
BASELINE_HEADER = """\
# Instructions that callgrind counts for each program on each shape of the benchmark's inputs
# ({size} MB, seed {seed}), built with the Release flags of the bench preset, by compiler. The
# instruction check (cmake --workflow --preset instructions, and instructions-clang) fails when a
# count is more than {tolerance:g}% above its line here. Written by run_bench.py --update-baseline
# (see bench/README.md); change this file only in a commit that says why the counts moved.
#
# compiler NAME VERSION: the compiler whose counts these are
# PROGRAM SHAPE COMPILER INSTRUCTIONS
"""


def read_instruction_baseline(name):
    """{(program, shape, compiler): count} and {compiler: version} from a baseline file."""
    counts, versions = {}, {}
    if not os.path.exists(name):
        return counts, versions
    with open(name, encoding="utf-8") as lines:
        for number, line in enumerate(lines, start=1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "compiler" and len(words) == 3:
                versions[words[1]] = words[2]
            elif len(words) == 4 and words[3].isdigit():
                counts[tuple(words[:3])] = int(words[3])
            else:
                raise BenchError(f"{name}:{number}: not a baseline line: {line.rstrip()}")
    return counts, versions


def write_instruction_baseline(options, counts, versions):
    compilers = sorted(versions, key=list(FEWER_INSTRUCTIONS).index)
    lines = [BASELINE_HEADER.format(size=SMALL_MB, seed=options.seed,
                                    tolerance=100 * INSTRUCTION_TOLERANCE)]
    lines += [f"compiler {compiler} {versions[compiler]}\n" for compiler in compilers]
    for compiler in compilers:
        for fmt in FORMATS:
            for shape in fmt.shapes:
                key = (fmt.program, shape.name, compiler)
                if key in counts:
                    lines.append(f"{fmt.program} {shape.name} {compiler} {counts[key]}\n")
    with open(options.instruction_baseline, "w", encoding="utf-8") as out:
        out.writelines(lines)


def count_every_shape(bench, rows):
    """Counts our program on every input and the stdio baseline on every converter input, and
    checks the outputs that those runs leave."""
    work = []
    for row in rows:
        source = Input(row.fmt, row.shape, SMALL_MB)
        work.append((program_job(bench.options, source), f"{row.fmt.program}.{row.shape.name}"))
        if row.fmt.converter:
            work.append((stdio_job(bench.options, source),
                         f"stdio_{row.fmt.kind}.{row.shape.name}"))
    counts = iter(side_by_side(lambda item: bench.count_instructions(*item), work))
    for row in rows:
        source = Input(row.fmt, row.shape, SMALL_MB)
        row.instructions = {OURS: next(counts)}
        if row.fmt.converter:
            row.instructions[STDIO] = next(counts)
            row.output_check = compare_conversion(bench, source)
        else:
            row.output_check = compare_restart(bench, source)


def percent_change(now, then):
    return f"{100 * (now - then) / then:+.2f}%"


def instruction_table(rows, baseline):
    lines = [
        "| program | input | baseline | now | change | stdio | stdio / ours |",
        "|---|---|---:|---:|---:|---:|---:|",
    ]
    for row in rows:
        ours = row.instructions[OURS]
        then = baseline.get((row.fmt.program, row.shape.name, row.compiler))
        stdio = row.instructions.get(STDIO)
        cells = [row.fmt.program, f"{row.fmt.name} {row.fmt.extension}, {row.shape.title}",
                 "-" if then is None else f"{then:,}", f"{ours:,}",
                 "-" if then is None else percent_change(ours, then),
                 "-" if stdio is None else f"{stdio:,}",
                 "-" if stdio is None else f"{row.instruction_ratio():.2f}x"]
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def instruction_verdicts(rows, baseline, updating):
    verdicts = Verdicts()
    for row in rows:
        ours = row.instructions[OURS]
        then = baseline.get((row.fmt.program, row.shape.name, row.compiler))
        if not updating:
            if then is None:
                verdicts.add(row.label, f"{ours:,} instructions, no baseline for {row.compiler}",
                             False)
            else:
                verdicts.add(row.label, f"{percent_change(ours, then)} instructions against the "
                                        f"baseline (at most +{100 * INSTRUCTION_TOLERANCE:g}%)",
                             ours <= then * (1 + INSTRUCTION_TOLERANCE))
        if STDIO in row.instructions:
            verdicts.add(row.label, *Instructions().verdict(row))
        verdicts.add(row.label, f"output {row.output_check}",
                     not row.output_check.startswith("DIFF"))
    return verdicts


def check_instructions(options, work):
    """Counts the instructions of every program on every shape of the 10 MB inputs and compares
    them with the baseline file, or writes them into it; returns how many checks fail."""
    if shutil.which("valgrind") is None:
        raise BenchError("valgrind not found: the instruction check needs callgrind")
    missing = [fmt.program for fmt in FORMATS if fmt.program not in options.programs]
    if missing:
        raise BenchError(f"no {', '.join(missing)} program given: the check counts all four")
    bench = Bench(options, work)
    rows = [Row(fmt, shape, compiler=options.compiler) for fmt in FORMATS for shape in fmt.shapes]
    sources = [Input(row.fmt, row.shape, SMALL_MB) for row in rows]
    print(f"Generating the {SMALL_MB} MB inputs (seed {options.seed}) in {work}")
    for line in side_by_side(lambda source: generate(bench, source), sources):
        print(line)
    print(f"Counting instructions with callgrind ({options.compiler} {options.compiler_version})")
    count_every_shape(bench, rows)

    baseline, versions = read_instruction_baseline(options.instruction_baseline)
    then_version = versions.get(options.compiler)
    if then_version and options.compiler_version and then_version != options.compiler_version:
        print(f"Note: the baseline's counts for {options.compiler} are of version {then_version}, "
              f"these of {options.compiler_version}; another version may well count otherwise.")
    print()
    print(f"Instructions with {options.compiler} against {options.instruction_baseline}:")
    print()
    print("\n".join(instruction_table(rows, baseline)))
    verdicts = instruction_verdicts(rows, baseline, options.update_baseline)
    print()
    print("\n".join(verdicts.lines))
    print()
    print(verdicts.summary())
    if options.update_baseline:
        for row in rows:
            baseline[(row.fmt.program, row.shape.name, row.compiler)] = row.instructions[OURS]
        versions[options.compiler] = options.compiler_version or "unknown"
        write_instruction_baseline(options, baseline, versions)
        print(f"Wrote the counts for {options.compiler} into {options.instruction_baseline}: "
              "commit it with the reason why they moved.")
    return verdicts.unmet


# ---- The whole run


def run(options, work):
    bench = Bench(options, work)
    valgrind = shutil.which("valgrind") is not None
    options.cp = cp_command(work)
    missing = {fmt.program for fmt in FORMATS if fmt.program not in options.programs}
    for program in sorted(missing):
        print(f"{program}: MISSING - no {program} program in this build; its rows are skipped")
    if not valgrind:
        print("valgrind: not found - instruction counts are skipped")
    every_row = [Row(fmt, shape, compiler=options.compiler) for fmt in FORMATS
                 for shape in fmt.shapes]
    rows = [row for row in every_row if row.fmt.program not in missing]

    print(f"Generating inputs of {SMALL_MB} and {options.large_mb:g} MB in {work}")
    sources = [Input(row.fmt, row.shape, size) for row in rows
               for size in (SMALL_MB, options.large_mb)]
    for line in side_by_side(lambda source: generate(bench, source), sources):
        print(line)
    for row in rows:
        row.input_bytes = os.path.getsize(bench.path(Input(row.fmt, row.shape,
                                                           options.large_mb).name))

    print(f"Checking outputs and memory on the {SMALL_MB} MB inputs")
    check_outputs(bench, rows)

    print(f"Timing {options.rounds} interleaved rounds on the {options.large_mb:g} MB inputs")
    run_rounds(bench, rows)

    if valgrind:
        print(f"Counting instructions with callgrind on the {SMALL_MB} MB inputs")
        count_row_instructions(bench, rows)

    report, unmet = report_lines(options, every_row, missing)
    print()
    print("\n".join(report))
    if options.table_file:
        with open(options.table_file, "w", encoding="utf-8") as out:
            out.write("\n".join(report) + "\n")
    return unmet


def main():
    options = parse_options()
    parent = os.environ.get("TALVERIN_BENCH_DIR") or None
    work = tempfile.mkdtemp(prefix="talverin-bench-", dir=parent)
    keep = os.environ.get("TALVERIN_BENCH_KEEP") == "1"
    start = time.perf_counter()
    try:
        unmet = (check_instructions if options.count_only else run)(options, work)
    except (BenchError, subprocess.CalledProcessError) as error:
        print(f"benchmark failed: {error}", file=sys.stderr)
        return 1
    finally:
        if keep:
            print(f"The inputs, outputs and callgrind files are kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    print(f"\nThe benchmark took {time.perf_counter() - start:.0f} s.")
    return 1 if unmet else 0


if __name__ == "__main__":
    sys.exit(main())
