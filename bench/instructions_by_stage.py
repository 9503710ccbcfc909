#!/usr/bin/env python3
"""Where a converter's instructions go, by stage, per event line.

Runs one converter under callgrind with a count per instruction, follows each instruction's
chain of inlined functions back (addr2line) to the innermost function of this project, and adds
its count to that function's stage:

  find line     the line-end search, text mode and the reading loop (textstream/, the readers'
                shared loop)
  masks         the character masks of a window (numbers/character_masks.h, the window's making)
  fields        finding and measuring the fields (numbers/masked_fields.h, number_form.h ...)
  digit values  a number's digits as one whole number (wholeOfDigits and its helpers)
  rounding      rounding to single precision (numbers/decimal_to_single.h)
  writing       the points file's lines (numbers/number_format.cpp, the driver, TextWriter)
  other         the rest of the program's own code (start-up, the front end); the C library
                and the dynamic loader are not counted

Each stage is printed as instructions per event line (the points file's lines). The program must
be built with -g (clang: -gdwarf-4, since valgrind 3.19 cannot read clang 14's DWARF 5) and the
flags of the measured build, for example:

  cmake --preset instructions -B build/stages -DCMAKE_CXX_FLAGS=-g
  cmake --build build/stages --target norite
  bench/instructions_by_stage.py build/stages/converters/norite/norite events.grc

Needs valgrind and addr2line (binutils).
"""

import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

STAGES = ("find line", "masks", "fields", "digit values", "rounding", "writing", "other")
FIND_LINE_FILES = {"line_feed_search.h", "text_mode.h", "text_reader.h", "text_reader.cpp",
                   "scanned_line_reader.h"}
WRITING_FILES = {"number_format.cpp", "text_writer.h", "text_writer.cpp", "conversion_driver.cpp",
                 "conversion_driver.h", "output_file.cpp"}
MASK_FUNCTIONS = ("maskCharacters", "maskOf", "maskSignsAndMarks", "placesOneByOne", "firstPlaces",
                  "windowAt")
DIGIT_VALUE_FUNCTIONS = ("wholeOfDigits", "wholeOfManyDigits", "eightDigitsValue", "digitValues",
                         "withoutTopPlace", "withoutPlace", "valueOfDigits")


def stage_of(frames):
    """The stage of an instruction from its (function, file) frames, the innermost first. The
    project's files are those named by a relative path (the builds map the source folder to .)."""
    own = [(function, os.path.basename(path)) for function, path in frames
           if not path.startswith("/") and not path.startswith("?")]
    if not own:
        return "other"
    function, name = own[0]
    if name == "sse2.h" and len(own) > 1:  # the byte comparisons serve the search and the masks
        return "find line" if own[1][1] in FIND_LINE_FILES else "masks"
    if name in WRITING_FILES:
        return "writing"
    if name == "decimal_to_single.h":
        return "rounding"
    if name in FIND_LINE_FILES:
        return "find line"
    if any(mask in function for mask in MASK_FUNCTIONS):
        return "masks"
    if any(digits in function for digits in DIGIT_VALUE_FUNCTIONS):
        return "digit values"
    return "fields"


def instruction_counts(callgrind_file, program):
    """{address: instructions} of the program's own object, from a --dump-instr=yes file."""
    counts = collections.Counter()
    objects, in_program, address, after_call = {}, False, 0, False
    with open(callgrind_file, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith(("ob=", "cob=")):  # an object is named where it first appears
                match = re.match(r"c?ob=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
                if match.group(2):
                    objects[match.group(1)] = match.group(2)
                if line.startswith("ob="):
                    in_program = os.path.realpath(objects.get(match.group(1), "")) == program
            elif line.startswith("calls="):
                after_call = True  # the next cost line is the call's inclusive cost
            elif line[:1] in "0123456789+-*":
                words = line.split()
                position = words[0]
                if position.startswith("0x"):
                    address = int(position, 16)
                elif position[0] in "+-":
                    address += int(position)
                if after_call:
                    after_call = False
                elif in_program and len(words) > 2:
                    counts[address] += int(words[2])
    return counts


def inline_frames(program, addresses):
    """{address: [(function, file)]} from addr2line, the innermost frame first."""
    output = subprocess.run(["addr2line", "-a", "-i", "-f", "-C", "-e", program] +
                            [hex(address) for address in addresses],
                            capture_output=True, text=True, check=True).stdout.splitlines()
    frames, address, pending = {}, None, None
    for line in output:
        if line.startswith("0x") and pending is None:
            address = int(line, 16)
            frames[address] = []
        elif pending is None:
            pending = line
        else:
            frames[address].append((pending, line.split(":")[0]))
            pending = None
    return frames


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", help="a converter built with -g")
    parser.add_argument("input", help="the events file to convert")
    options = parser.parse_args()
    program = os.path.realpath(options.program)
    with tempfile.TemporaryDirectory(prefix="talverin-stages-") as work:
        points = os.path.join(work, "points.pts")
        counts_file = os.path.join(work, "callgrind.out")
        run = subprocess.run(["valgrind", "--tool=callgrind", "--dump-instr=yes",
                              f"--callgrind-out-file={counts_file}", program, options.input,
                              points], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True, check=False)
        if run.returncode != 0:
            sys.exit(f"the run under callgrind failed:\n{run.stderr[-2000:]}")
        with open(points, "rb") as lines:
            events = sum(1 for _ in lines)
        counts = instruction_counts(counts_file, program)
    frames = inline_frames(program, sorted(counts))
    by_stage = collections.Counter()
    for address, count in counts.items():
        by_stage[stage_of(frames.get(address, []))] += count
    if events == 0:
        sys.exit(f"{options.input}: no event lines")
    total = sum(by_stage.values())
    print(f"{events} event lines; instructions a line by stage (the program's own code):")
    for stage in STAGES:
        print(f"  {stage:<13} {by_stage[stage] / events:8.0f}")
    print(f"  {'total':<13} {total / events:8.0f}")


if __name__ == "__main__":
    main()
