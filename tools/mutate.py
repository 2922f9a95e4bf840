#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Applies realistic one-line mistakes to a clean copy of the sources, one at a time, and runs
the Wine suite against each: a mistake the suite lets through is a survivor.

    python3 tools/mutate.py [--list FILE] [--only ID,...] [--full | --tests REGEX] [--keep]

The copy is the committed tree (git HEAD) in build/mutation/src, built in build/mutation/build
with its own Wine prefix. Each mutation replaces an exact text in one file; a text that is not
found (the code moved) is reported "not applicable", one found more than once "ambiguous".
Without --full or --tests each mutation runs the ctest tests its entry names; --full runs the
whole suite, --tests REGEX the tests matching REGEX. A mutation that no longer compiles counts
as killed by the compiler. The table goes to stdout and build/mutation/report.txt.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
from dataclasses import dataclass

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@dataclass
class Mutation:
    ident: str
    path: str
    tests: str
    what: str
    old: str
    new: str


def parse_list(path):
    """Entries: '@ ID | FILE | TEST-REGEX | what it does' (fields apart by ' | '), then '- OLD' and '+ NEW'."""
    mutations, entry = [], None
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("@ "):
                fields = [field.strip() for field in line[2:].split(" | ")]
                if len(fields) != 4:
                    sys.exit(f"{path}:{number}: expected '@ ID | FILE | TESTS | what'")
                entry = dict(ident=fields[0], path=fields[1], tests=fields[2], what=fields[3])
            elif line.startswith("- ") and entry is not None:
                entry["old"] = line[2:]
            elif line.startswith("+ ") and entry is not None and "old" in entry:
                entry["new"] = line[2:]
                mutations.append(Mutation(**entry))
                entry = None
            else:
                sys.exit(f"{path}:{number}: unexpected line")
    return mutations


def run(command, cwd, log, env=None):
    with open(log, "w", encoding="utf-8") as out:
        return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, env=env).returncode


def fresh_copy(source):
    # Files get the time of the copy, not of the commit: a build folder left by an earlier run then
    # rebuilds what changed since, instead of keeping objects newer than the commit.
    if os.path.isdir(source):
        shutil.rmtree(source)
    os.makedirs(source)
    archive = subprocess.run(["git", "-C", ROOT, "archive", "HEAD"], check=True, stdout=subprocess.PIPE).stdout
    subprocess.run(["tar", "-x", "-m", "-C", source], input=archive, check=True)


def wine_env(build):
    env = dict(os.environ)
    with open(os.path.join(build, "wine-env.sh"), encoding="utf-8") as script:
        for line in script:
            match = re.match(r'export (\w+)="?([^"]*)"?$', line.strip())
            if match:
                env[match.group(1)] = match.group(2)
            elif line.startswith("unset "):
                env.pop(line.split()[1], None)
    return env


def failed_tests(log):
    with open(log, encoding="utf-8", errors="replace") as text:
        # ctest lists skipped tests the same way, under "did not run": they are not kills.
        return re.findall(r"^\s*\d+ - (\S+) \((?!Skipped|Disabled)", text.read(), re.M)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", default=os.path.join(ROOT, "tools", "mutations.txt"))
    parser.add_argument("--only", help="comma-separated mutation ids")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--full", action="store_true", help="run the whole suite for every mutation")
    group.add_argument("--tests", help="ctest regex for every mutation")
    parser.add_argument("--keep", action="store_true", help="reuse build/mutation/src as it is")
    args = parser.parse_args()
    # Stopped from outside, the file under mutation is still restored and the server stopped.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))

    mutations = parse_list(args.list)
    if args.only:
        wanted = set(args.only.split(","))
        mutations = [m for m in mutations if m.ident in wanted]
    work = os.path.join(ROOT, "build", "mutation")
    source, build = os.path.join(work, "src"), os.path.join(work, "build")
    if not args.keep or not os.path.isdir(source):
        fresh_copy(source)
    os.makedirs(build, exist_ok=True)
    env = dict(os.environ, RMVB_BUILD_DIR=build)
    print("building the clean copy ...", flush=True)
    if run(["bash", os.path.join(source, "tools", "build.sh")], source, os.path.join(work, "build.log"), env) != 0:
        sys.exit("the clean copy does not build: see build/mutation/build.log")

    wenv = wine_env(build)
    os.makedirs(wenv["TMPDIR"], exist_ok=True)
    if not os.path.isfile(os.path.join(wenv["WINEPREFIX"], "system.reg")):
        subprocess.run(["wineboot", "-i"], env=wenv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=wenv)
    server = subprocess.Popen(["wineserver", "-p"], env=wenv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineboot"], env=wenv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    rows = []
    try:
        for m in mutations:
            target = os.path.join(source, m.path)
            original = open(target, encoding="utf-8").read() if os.path.isfile(target) else ""
            count = original.count(m.old)
            if count != 1:
                rows.append((m, "not applicable" if count == 0 else f"ambiguous ({count} matches)"))
                print(f"{m.ident}: {rows[-1][1]}", flush=True)
                continue
            try:
                with open(target, "w", encoding="utf-8") as out:
                    out.write(original.replace(m.old, m.new))
                log = os.path.join(work, f"{m.ident}.log")
                if run(["cmake", "--build", build, f"-j{os.cpu_count()}"], source, log) != 0:
                    result = "killed by the compiler"
                # The package is made from the build as tools/build.sh makes it.
                elif run(["bash", os.path.join(source, "tools", "package.sh")], source, log + ".package", env) != 0:
                    result = "killed by tools/package.sh"
                else:
                    command = ["ctest", "--test-dir", build, f"-j{os.cpu_count()}", "--timeout", "300"]
                    regex = None if args.full else (args.tests or m.tests)
                    if regex:
                        command += ["-R", regex]
                    if run(command, source, log, wenv) == 0:
                        result = "SURVIVED"
                    else:
                        failed = failed_tests(log)
                        result = "killed by " + (", ".join(failed[:3]) + (" ..." if len(failed) > 3 else "")
                                                 if failed else "ctest (see log)")
            finally:
                with open(target, "w", encoding="utf-8") as out:
                    out.write(original)
            rows.append((m, result))
            print(f"{m.ident}: {result}", flush=True)
    finally:
        subprocess.run(["wineserver", "-k"], env=wenv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server.wait()
        # The last mutation's objects are rebuilt from the restored file next time.
    report = "\n".join(f"{m.ident} | {m.path} | {m.what} | {result}" for m, result in rows)
    with open(os.path.join(work, "report.txt"), "w", encoding="utf-8") as out:
        out.write(report + "\n")
    print("\n" + report)
    return 1 if any(result == "SURVIVED" for _, result in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
