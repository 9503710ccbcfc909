"""What the timed benchmark (run_bench.py) and the instruction check (check_instructions.py) share.

The table of formats, their shapes of input and each shape's targets; the inputs that
bench_generate writes and the jobs that run the programs and the stdio versions on them; the checks
of the outputs those jobs leave; instruction counting with callgrind; the options both take; and
the temporary work folder both run in (TALVERIN_BENCH_DIR names the folder in which it is made,
TALVERIN_BENCH_KEEP=1 keeps it instead of removing it).
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

MB = 1_000_000
SMALL_MB = 10
# Generating inputs and counting instructions give the same result however busy the machine is,
# so they run side by side; nothing that is timed does.
SIDE_BY_SIDE = 6

# The jobs of a row: our program and its references.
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
    """At least FEWER_INSTRUCTIONS times fewer instructions than the stdio baseline (callgrind)."""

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
    targets: tuple  # of the timed benchmark
    size_share: float = 1.0  # of the 10 MB and the large size
    counted: bool = False  # instructions counted in the timed benchmark, ours against stdio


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
    Shape("short-lines", "six-byte lines", COPY_REFERENCES,
          (Speed(BLOCK_COPY, 0.90, percent=True),), size_share=0.9),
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
    system_times: dict = field(default_factory=dict)  # the system's share of each of those
    peak_small_kib: int = 0
    peak_large_kib: int = 0
    instructions: dict = None  # by job: OURS and STDIO
    output_check: str = ""
    compiler: str = "gcc"  # that built the programs and the stdio baselines

    @property
    def label(self):
        return f"{self.fmt.program}, {self.shape.title}"

    @property
    def input_title(self):
        return f"{self.fmt.name} {self.fmt.extension}, {self.shape.title}"

    def speed_ratio(self, faster, slower):
        """How many times as fast `faster` ran as `slower`: the median of the per-round ratios."""
        return statistics.median(s / f for f, s in zip(self.times[faster], self.times[slower]))

    def throughput(self, job):
        return self.input_bytes / statistics.median(self.times[job]) / MB

    def instruction_ratio(self):
        return self.instructions[STDIO] / self.instructions[OURS]


def every_row(options):
    """A row for every program on every shape of its format."""
    return [Row(fmt, shape, compiler=options.compiler) for fmt in FORMATS for shape in fmt.shapes]


# ---- Running jobs


@dataclass
class Job:
    """One command, run in the work folder; `output` is removed before each run, so that every
    run creates its file anew (and restart, which refuses to overwrite, can run again)."""

    title: str
    argv: list
    output: str = None


class Bench:
    """The options and the work folder, in which every job runs."""

    def __init__(self, options, work):
        self.options = options
        self.work = work

    def path(self, name):
        return os.path.join(self.work, name)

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

    def count_side_by_side(self, work):
        """The instructions of each (job, name) in `work`, in their order."""
        return side_by_side(lambda item: self.count_instructions(*item), work)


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


def add_common_options(parser):
    """The options of the programs, the stdio baselines, the inputs and the compiler."""
    parser.add_argument("--generate", required=True)
    parser.add_argument("--baseline", action="append", default=[], metavar="FORMAT=PATH")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--seed", type=int, default=6)
    parser.add_argument("--compiler", choices=sorted(FEWER_INSTRUCTIONS), default="gcc",
                        help="the compiler that built the programs and the stdio baselines")
    parser.add_argument("--compiler-version", default="")


def finish_common_options(options, tools=("generate",)):
    """Makes every path absolute: the programs run in the work folder."""
    for tool in tools:
        if getattr(options, tool):
            setattr(options, tool, os.path.abspath(getattr(options, tool)))
    options.baselines = named_paths(options.baseline)
    options.programs = named_paths(options.program)
    return options


def named_paths(items):
    """{"NAME": "/absolute/path"} from ["NAME=path", ...]."""
    pairs = (item.split("=", 1) for item in items)
    return {name: os.path.abspath(path) for name, path in pairs}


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


def small_input(row):
    """The 10 MB input of a row, on which outputs are checked and instructions counted."""
    return Input(row.fmt, row.shape, SMALL_MB)


def generate(bench, source):
    start = time.perf_counter()
    size = source.megabytes * source.shape.size_share
    subprocess.run([bench.options.generate, source.fmt.kind, source.shape.name, f"{size:g}",
                    str(bench.options.seed), bench.path(source.name)], check=True)
    return (f"  generated {source.name}: {os.path.getsize(bench.path(source.name)) / MB:.1f} MB "
            f"in {time.perf_counter() - start:.1f} s")


def generate_side_by_side(bench, sources):
    for line in side_by_side(lambda source: generate(bench, source), sources):
        print(line)


def stdio_job(options, source):
    out = f"{source.stem}_stdio.pts"
    return Job(f"stdio {source.fmt.name}", [options.baselines[source.fmt.name], source.name, out],
               out)


def program_job(options, source):
    program = options.programs[source.fmt.program]
    if not source.fmt.converter:
        # restart old new: reads old.res, creates new.res
        return Job("restart", [program, source.stem, f"new_{source.stem}"],
                   f"new_{source.stem}{source.fmt.extension}")
    out = f"{source.stem}_{source.fmt.program}.pts"
    return Job(source.fmt.program, [program, source.name, out], out)


def program_counting(options, source):
    """Our program on `source` as count_instructions takes it: the job and its callgrind name."""
    return program_job(options, source), f"{source.fmt.program}.{source.shape.name}"


def stdio_counting(options, source):
    return stdio_job(options, source), f"stdio_{source.fmt.kind}.{source.shape.name}"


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


def compare_restart(bench, source):
    """The results file that restart has written: a comment block followed by exactly the old
    file's boundary results."""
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


def compare_output(bench, source):
    """The output that the last run of our program on `source` left, checked."""
    return (compare_conversion if source.fmt.converter else compare_restart)(bench, source)


def output_met(row):
    return not row.output_check.startswith("DIFF")


# ---- Verdicts


class Verdicts:
    def __init__(self):
        self.lines = []
        self.unmet = 0

    def add(self, label, what, met):
        self.unmet += 0 if met else 1
        self.lines.append(f"- {label}: {what}: {'met' if met else 'NOT MET'}")

    def add_output(self, row):
        self.add(row.label, f"output {row.output_check}", output_met(row))

    def summary(self):
        return "All targets met." if self.unmet == 0 else f"{self.unmet} target(s) not met."


# ---- The work folder


def run_in_work_folder(run, options, what):
    """run(options, work) in a new temporary folder, which is removed afterwards unless
    TALVERIN_BENCH_KEEP=1; the exit status: 1 when a target is not met or the run failed."""
    parent = os.environ.get("TALVERIN_BENCH_DIR") or None
    work = tempfile.mkdtemp(prefix="talverin-bench-", dir=parent)
    keep = os.environ.get("TALVERIN_BENCH_KEEP") == "1"
    start = time.perf_counter()
    try:
        unmet = run(options, work)
    except (BenchError, subprocess.CalledProcessError) as error:
        print(f"{what} failed: {error}", file=sys.stderr)
        return 1
    finally:
        if keep:
            print(f"The inputs, outputs and callgrind files are kept in {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    print(f"\nThe {what} took {time.perf_counter() - start:.0f} s.")
    return 1 if unmet else 0
