#!/usr/bin/env python3
"""Benchmarks the package's programs and prints the tables.

Generates deterministic inputs in a temporary folder: for each event format (MP250, SPA, RDB) a
typical file, a varied one and one of passed-over lines only; solved results files of typical and of
six-byte lines; each of 10 MB and of a large size. Checks every program's output on the 10 MB
inputs, then runs, in interleaved rounds on the large inputs, each program right after its
references: the read floor and the classic C stdio version of each conversion; for restart the
read floor, the block copy and cp. Speed figures are ratios taken within each round, then the
median over the rounds; restart's table also gives its system time and the block copy's. Where
valgrind is present, callgrind counts the instructions of each converter and its stdio version on
the 10 MB inputs. Peak resident memory and system time come from the rusage of each ended process
(bench_measure). Exits with status 1 when a target is not met.

The instruction check, which counts and times nothing else, is check_instructions.py; what the two
share (the formats, shapes and targets, the inputs, the jobs, the output checks, callgrind) is
bench_common.py.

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
import time
from dataclasses import dataclass
from typing import Callable

from bench_common import (BLOCK_COPY, CP, FORMATS, OURS, READ_FLOOR, SMALL_MB, STDIO, Bench,
                          BenchError, Input, Job, Row, Verdicts, add_common_options, compare_output,
                          every_row, finish_common_options, generate_side_by_side, program_counting,
                          program_job, remove_if_present, run_in_work_folder, size_label,
                          small_input, stdio_counting, stdio_job)

KIB_PER_MIB = 1024
MEMORY_LIMIT_KIB = 8 * KIB_PER_MIB
# Peaks of the two sizes count as the same when they differ by no more than 64 pages. The kernel
# keeps its resident-page counts per processor and adds them up in batches, so a peak read back
# from rusage is exact only to some tens of pages (runs without address-space randomisation still
# differ by up to 42 pages); memory that grew with the input would add far more between 10 MB and
# the large size. Each peak is the largest of several runs.
MEMORY_SAME_KIB = 256
PEAK_RUNS_SMALL = 5


# ---- Running jobs


@dataclass
class Run:
    seconds: float
    system_seconds: float  # spent in the system on the program's behalf
    peak_kib: int


class TimedBench(Bench):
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
        return Run(float(fields["seconds"]), float(fields["system"]), int(fields["peak_kib"]))


# ---- Options


def environment_override(name, value, convert):
    text = os.environ.get(name)
    return convert(text) if text else value


def parse_options():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_common_options(parser)
    parser.add_argument("--measure", required=True)
    parser.add_argument("--read-floor", required=True)
    parser.add_argument("--large-mb", type=float, default=200)
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--table-file")
    options = parser.parse_args()
    options.large_mb = environment_override("TALVERIN_BENCH_LARGE_MB", options.large_mb, float)
    options.rounds = environment_override("TALVERIN_BENCH_ROUNDS", options.rounds, int)
    if options.rounds < 1 or options.large_mb <= 0:
        parser.error("the rounds and the large size must be positive")
    return finish_common_options(options, tools=("generate", "measure", "read_floor"))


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


# ---- The references' jobs


def floor_job(options, source):
    return Job(READ_FLOOR, [options.read_floor, source.name])


def block_copy_job(options, source):
    out = f"{source.stem}_copy{source.fmt.extension}"
    return Job(BLOCK_COPY, [options.read_floor, source.name, out], out)


def cp_job(options, source):
    out = f"{source.stem}_cp{source.fmt.extension}"
    return Job(CP, [*options.cp, source.name, out], out)


REFERENCE_JOBS = {READ_FLOOR: floor_job, STDIO: stdio_job, BLOCK_COPY: block_copy_job, CP: cp_job}


# ---- Checking the outputs


def check_outputs(bench, rows):
    """Each program's output on its 10 MB input (a converter's against its stdio version's), and
    its peak memory there."""
    for row in rows:
        source = small_input(row)
        job = program_job(bench.options, source)
        bench.measure(job)
        if row.fmt.converter:
            bench.measure(stdio_job(bench.options, source))
        row.output_check = compare_output(bench, source)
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
                plan.row.system_times.setdefault(title, []).append(run.system_seconds)
                if title == OURS:
                    plan.row.peak_large_kib = max(plan.row.peak_large_kib, run.peak_kib)
        print(f"  round {number}/{bench.options.rounds}: {time.perf_counter() - start:.1f} s")


def count_row_instructions(bench, rows):
    counted = [row for row in rows if row.shape.counted]
    work = []
    for row in counted:
        work.append(stdio_counting(bench.options, small_input(row)))
        work.append(program_counting(bench.options, small_input(row)))
    counts = bench.count_side_by_side(work)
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


def system_time_cell(job):
    """The median of the job's system times over the rounds, in milliseconds."""
    def cell(row):
        if job not in row.system_times:
            return "-"
        return f"{1000 * statistics.median(row.system_times[job]):.1f}"
    return cell


def instructions_cell(row):
    if not row.shape.counted:
        return "-"
    return "no valgrind" if row.instructions is None else f"{row.instruction_ratio():.1f}x"


def common_columns():
    return [
        Column("program", lambda row: row.fmt.program, numeric=False),
        Column("input", lambda row: row.input_title, numeric=False),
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
        Column("system ms", system_time_cell(OURS)),
        Column("block copy system ms", system_time_cell(BLOCK_COPY)),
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
            cells = [row.fmt.program, row.input_title,
                     "missing: not built in this tree"] + [""] * (len(columns) - 3)
        else:
            cells = [column.cell(row) for column in columns]
        lines.append("| " + " | ".join(cells) + " |")
    return lines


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
            verdicts.add_output(row)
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
        f"lines 0.9 of that); speeds and system times on the large inputs, median of "
        f"{options.rounds} interleaved rounds; instructions on the {SMALL_MB} MB inputs.",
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


# ---- The whole run


def run(options, work):
    bench = TimedBench(options, work)
    valgrind = shutil.which("valgrind") is not None
    options.cp = cp_command(work)
    missing = {fmt.program for fmt in FORMATS if fmt.program not in options.programs}
    for program in sorted(missing):
        print(f"{program}: MISSING - no {program} program in this build; its rows are skipped")
    if not valgrind:
        print("valgrind: not found - instruction counts are skipped")
    all_rows = every_row(options)
    rows = [row for row in all_rows if row.fmt.program not in missing]

    print(f"Generating inputs of {SMALL_MB} and {options.large_mb:g} MB in {work}")
    generate_side_by_side(bench, [Input(row.fmt, row.shape, size) for row in rows
                                  for size in (SMALL_MB, options.large_mb)])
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

    report, unmet = report_lines(options, all_rows, missing)
    print()
    print("\n".join(report))
    if options.table_file:
        with open(options.table_file, "w", encoding="utf-8") as out:
            out.write("\n".join(report) + "\n")
    return unmet


if __name__ == "__main__":
    raise SystemExit(run_in_work_folder(run, parse_options(), "benchmark"))
