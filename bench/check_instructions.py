#!/usr/bin/env python3
"""Counts the programs' instructions and compares them with the baseline file.

Times nothing, so a busy machine gives the same verdict. Generates the 10 MB inputs of every shape
(the same bytes as the timed benchmark's) in a temporary folder, counts with callgrind the
instructions of the four programs on every shape, of the converters with --report on the typical
and varied shapes, and of the stdio versions of the conversions on every converter shape, and
prints a table of baseline, count now, change, stdio ratio and the report's cost. Exits with
status 1 when a program's count is more than 2% above its line in the --instruction-baseline file
(or has none), a converter's fewer-than-stdio target is not met, a run with --report counts more
than 1.25 times the run without, or an output differs.
--update-baseline, or TALVERIN_UPDATE_BASELINE=1, writes this compiler's counts into that file
instead of comparing them (the other checks still run).

Run by the check-instructions target (cmake --workflow --preset instructions, and
instructions-clang), in CI on every run; see bench/README.md.
"""

import argparse
import os
import shutil

from bench_common import (FEWER_INSTRUCTIONS, FORMATS, OURS, SMALL_MB, STDIO, Bench, BenchError,
                          Instructions, Job, Verdicts, add_common_options, compare_output,
                          every_row, finish_common_options, generate_side_by_side, program_job,
                          program_counting, run_in_work_folder, same_bytes, small_input,
                          stdio_counting)

# A count more than this share above its baseline fails the check.
INSTRUCTION_TOLERANCE = 0.02
# The converters with --report: at most this many times the instructions of the same run without.
REPORT = "with --report"
REPORT_COST = 1.25
BASELINE_HEADER = """\
# Instructions that callgrind counts for each program on each shape of the benchmark's inputs
# ({size} MB, seed {seed}), built with the Release flags of the bench preset, by compiler. The
# instruction check (cmake --workflow --preset instructions, and instructions-clang) fails when a
# count is more than {tolerance:g}% above its line here. Written by check_instructions.py
# --update-baseline (see bench/README.md); change this file only in a commit that says why the
# counts moved.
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


def baseline_key(row):
    return (row.fmt.program, row.shape.name, row.compiler)


def reports(row):
    """Whether the row's converter is counted with --report too: on the shapes that the timed
    benchmark counts."""
    return row.fmt.converter and row.shape.counted


def report_job(options, source):
    """Our converter with --report, writing a points file of its own."""
    plain = program_job(options, source)
    out = f"{source.stem}_{source.fmt.program}_report.pts"
    return Job(f"{plain.title} --report", [plain.argv[0], "--report", *plain.argv[1:-1], out], out)


def report_output_check(bench, source):
    """The report's run must write the same points file as the plain run."""
    if same_bytes(bench.path(program_job(bench.options, source).output),
                  bench.path(report_job(bench.options, source).output)):
        return ""
    return "; DIFFERS with --report"


def count_every_shape(bench, rows):
    """Counts our program on every input, the converters with --report on the counted shapes, and
    the stdio baseline on every converter input, and checks the outputs that those runs leave."""
    work = []
    for row in rows:
        source = small_input(row)
        work.append(program_counting(bench.options, source))
        if reports(row):
            work.append((report_job(bench.options, source),
                         f"{row.fmt.program}_report.{row.shape.name}"))
        if row.fmt.converter:
            work.append(stdio_counting(bench.options, source))
    counts = iter(bench.count_side_by_side(work))
    for row in rows:
        row.instructions = {OURS: next(counts)}
        if reports(row):
            row.instructions[REPORT] = next(counts)
        if row.fmt.converter:
            row.instructions[STDIO] = next(counts)
        row.output_check = compare_output(bench, small_input(row))
        if reports(row):
            row.output_check += report_output_check(bench, small_input(row))


def percent_change(now, then):
    return f"{100 * (now - then) / then:+.2f}%"


def instruction_table(rows, baseline):
    lines = [
        "| program | input | baseline | now | change | stdio | stdio / ours | with --report |"
        " report / plain |",
        "|---|---|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for row in rows:
        ours = row.instructions[OURS]
        then = baseline.get(baseline_key(row))
        stdio = row.instructions.get(STDIO)
        report = row.instructions.get(REPORT)
        cells = [row.fmt.program, row.input_title,
                 "-" if then is None else f"{then:,}", f"{ours:,}",
                 "-" if then is None else percent_change(ours, then),
                 "-" if stdio is None else f"{stdio:,}",
                 "-" if stdio is None else f"{row.instruction_ratio():.2f}x",
                 "-" if report is None else f"{report:,}",
                 "-" if report is None else f"{report / ours:.3f}x"]
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def instruction_verdicts(rows, baseline, updating):
    verdicts = Verdicts()
    for row in rows:
        ours = row.instructions[OURS]
        then = baseline.get(baseline_key(row))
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
        if REPORT in row.instructions:
            cost = row.instructions[REPORT] / ours
            verdicts.add(row.label, f"{cost:.3f}x the instructions with --report "
                                    f"(at most {REPORT_COST:g}x)", cost <= REPORT_COST)
        verdicts.add_output(row)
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
    rows = every_row(options)
    print(f"Generating the {SMALL_MB} MB inputs (seed {options.seed}) in {work}")
    generate_side_by_side(bench, [small_input(row) for row in rows])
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
            baseline[baseline_key(row)] = row.instructions[OURS]
        versions[options.compiler] = options.compiler_version or "unknown"
        write_instruction_baseline(options, baseline, versions)
        print(f"Wrote the counts for {options.compiler} into {options.instruction_baseline}: "
              "commit it with the reason why they moved.")
    return verdicts.unmet


def parse_options():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_common_options(parser)
    parser.add_argument("--instruction-baseline", metavar="FILE", required=True)
    parser.add_argument("--update-baseline", action="store_true",
                        help="write this compiler's counts into the baseline file instead of "
                             "comparing them (or TALVERIN_UPDATE_BASELINE=1)")
    options = parser.parse_args()
    options.update_baseline = options.update_baseline or \
        os.environ.get("TALVERIN_UPDATE_BASELINE") == "1"
    return finish_common_options(options)


if __name__ == "__main__":
    raise SystemExit(run_in_work_folder(check_instructions, parse_options(), "instruction check"))
