#!/usr/bin/env python3
"""Prints the line coverage of each folder from a gcovr JSON summary.

    coverage_by_folder.py SUMMARY.json FOLDER...
"""

import json
import sys


def main():
    summary_name, folders = sys.argv[1], sys.argv[2:]
    with open(summary_name, encoding="utf-8") as summary:
        files = json.load(summary)["files"]
    print(f"{'folder':<14}{'lines':>8}{'reached':>9}{'coverage':>10}")
    for folder in folders:
        own = [entry for entry in files if entry["filename"].startswith(folder + "/")]
        total = sum(entry["line_total"] for entry in own)
        covered = sum(entry["line_covered"] for entry in own)
        share = f"{100 * covered / total:.1f}%" if total else "-"
        print(f"{folder + '/':<14}{total:>8}{covered:>9}{share:>10}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
