#!/usr/bin/env python3
"""Writes the ctest file of one GoogleTest program: its tests in groups.

Starting a test program costs more than most of its tests (under the
sanitizers, about half a second of registering and scanning memory), so
ctest runs the tests of one suite together, a few at a time, rather than
each in a process of its own. Each group writes GoogleTest's own XML
results, which say test by test what passed and what was skipped
(scripts/check-skips reads them). A test named Slow... waits for real where
the wait is the point: it runs alone, labelled slow (ctest -LE slow leaves
it out), and starts first.

Usage: test_groups.py PROGRAM CTEST_FILE RESULTS_FOLDER WORKING_FOLDER
                      [PROPERTY VALUE]...
The property pairs are set on every group (ENVIRONMENT "A=b", ...).
"""
import fnmatch
import os
import subprocess
import sys

# Tests of one suite that share a process. Few enough that a suite of slow
# cases is cut into pieces ctest can run side by side.
MOST_IN_A_GROUP = 8


def listed_tests(program, folder):
    """Each test's full name, in the program's order."""
    listing = subprocess.run([program, "--gtest_list_tests"], cwd=folder, capture_output=True, text=True,
                             timeout=60, check=True).stdout
    suite = None
    for line in listing.splitlines():
        if not line.strip():
            continue
        name = line.split("#", 1)[0].strip()
        if not line.startswith(" "):
            suite = name.rstrip(".")
        elif suite is not None:
            yield f"{suite}.{name}"


def groups(tests):
    """(name, tests, slow) for each process ctest will start; the name is
    the suite's, or the test's for a slow one."""
    by_suite = {}
    for test in tests:
        if fnmatch.fnmatchcase(test, "*.Slow*"):
            yield test, [test], True
        else:
            by_suite.setdefault(test.rsplit(".", 1)[0], []).append(test)
    for suite, members in by_suite.items():
        pieces = [members[at:at + MOST_IN_A_GROUP] for at in range(0, len(members), MOST_IN_A_GROUP)]
        for number, piece in enumerate(pieces, 1):
            yield (suite if len(pieces) == 1 else f"{suite} ({number}/{len(pieces)})"), piece, False


def quoted(text):
    """A CMake bracket argument holding text as it stands."""
    equals = "="
    while f"]{equals}]" in text:
        equals += "="
    return f"[{equals}[{text}]{equals}]"


def main(argv):
    if len(argv) < 5 or len(argv) % 2 == 0:
        sys.stderr.write(__doc__)
        return 2
    program, ctest_file, results, folder = argv[1:5]
    properties = " ".join(quoted(value) for value in argv[5:])
    base = os.path.basename(program)
    lines = []
    for number, (name, tests, slow) in enumerate(groups(listed_tests(program, folder)), 1):
        output = os.path.join(results, f"{base}-{number}.xml")
        command = [program, "--gtest_filter=" + ":".join(tests), "--gtest_output=xml:" + output]
        # Two programs may hold suites of one name: the program names the group.
        label = quoted(f"{base}: {name}")
        lines.append(f"add_test({label} {' '.join(quoted(part) for part in command)})")
        extra = " LABELS slow COST 1000" if slow else f" COST {len(tests)}"
        lines.append(f"set_tests_properties({label} PROPERTIES WORKING_DIRECTORY {quoted(folder)} {properties}{extra})")
    with open(ctest_file + ".new", "w", encoding="utf-8") as written:
        written.write("\n".join(lines) + "\n")
    os.replace(ctest_file + ".new", ctest_file)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
