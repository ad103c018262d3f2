#!/usr/bin/env python3
"""Checks that the build tools/run.sh makes needs nothing beyond tools/packages-build.txt.

usage: check_run_build_packages.py CMAKE SOURCE_DIR WORK_DIR

On the machines that run the tests every package is installed, so a build that
looks for a test's dependency still configures here and fails only on a fresh
machine. Two checks make the fresh machine's view:

1. The run build (the "run" configure preset) is configured with the packages
   that the tests and benchmarks look for made unfindable; it must succeed.
2. Every dependency that the project's own CMake code finds in that configure
   (find_package, find_library, find_path, find_program, find_file,
   pkg_check_modules, with whatever their find modules find) is traced to the
   Debian package that holds it, which must be in tools/packages-build.txt or
   come with those packages (their Depends, Pre-Depends and Recommends, which
   apt installs, and the packages every Debian system has). This catches a
   dependency added later that the first check does not name.

A package's own finds (what Qt's configuration looks for on its behalf) are
its packaging's business and are not judged. Exits 77 (skipped) after the
first check on a system without dpkg.
"""

import json
import os
import re
import shutil
import subprocess
import sys

# What the tests and benchmarks look for today, by find_package name. Qt6Test
# is Qt's test library: part of qt6-base-dev, but the run build has no use for
# it.
TEST_ONLY_PACKAGES = ["GTest", "MPFR", "Python3", "benchmark", "QuantLib", "X11", "Qt6Test"]

FIND_RESULT_COMMANDS = {"find_library", "find_path", "find_program", "find_file"}
OWNER_COMMANDS = {"find_package", "pkg_check_modules", "pkg_search_module"}
# find_path's and find_file's keywords, which end the list of names.
FIND_KEYWORDS = {"NAMES", "NAMES_PER_DIR", "HINTS", "PATHS", "PATH_SUFFIXES", "DOC", "REQUIRED", "NO_CACHE",
                 "REGISTRY_VIEW", "VALIDATOR", "ENV", "CMAKE_FIND_ROOT_PATH_BOTH", "ONLY_CMAKE_FIND_ROOT_PATH"}


def configure(cmake, source_dir, work_dir):
    build_dir = os.path.join(work_dir, "build")
    trace = os.path.join(work_dir, "trace.json")
    command = [cmake, "-S", source_dir, "-B", build_dir, "--preset", "run", "--trace-expand",
               "--trace-format=json-v1", "--trace-redirect=" + trace]
    command += ["-DCMAKE_DISABLE_FIND_PACKAGE_%s=ON" % name for name in TEST_ONLY_PACKAGES]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        print("\n".join(result.stdout.splitlines()[-30:]))
        print("FAILED: the build tools/run.sh makes does not configure without the packages of the tests "
              "and benchmarks (%s). Put what needs them behind BUILD_TESTING, TAVRIX_BENCH or TAVRIX_FUZZ."
              % ", ".join(TEST_ONLY_PACKAGES))
        sys.exit(1)
    print("The run build configures with %s unfindable." % ", ".join(TEST_ONLY_PACKAGES))
    return build_dir, trace


def read_cache(build_dir):
    cache = {}
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as lines:
        for line in lines:
            match = re.match(r"^([^#/][^:=]*):[A-Z]+=(.*)$", line.rstrip("\n"))
            if match:
                cache[match.group(1)] = match.group(2)
    return cache


def names_after(args, var_index):
    """The file names a find_path or find_file call looks for."""
    rest = args[var_index + 1:]
    if "NAMES" not in rest:
        return rest[:1]
    rest = rest[rest.index("NAMES") + 1:]
    end = next((i for i, arg in enumerate(rest) if arg in FIND_KEYWORDS), len(rest))
    return rest[:end]


def our_finds(trace, source_dir, cache):
    """(where, what, path) for every dependency the project's own CMake code found."""
    tree = os.path.realpath(source_dir) + os.sep

    def ours(call):
        return call is not None and os.path.realpath(call["file"]).startswith(tree)

    stack = []  # the line being run in each frame, outermost first
    found = []
    with open(trace, encoding="utf-8") as lines:
        for line in lines:
            call = json.loads(line)
            if "cmd" not in call:
                continue
            depth = call["global_frame"]
            del stack[depth - 1:]
            stack.extend([None] * (depth - 1 - len(stack)))
            stack.append(call)
            cmd = call["cmd"]
            if cmd not in FIND_RESULT_COMMANDS and cmd not in OWNER_COMMANDS:
                continue
            # The call that asked for this: the nearest package lookup around
            # it, or the call itself. It counts as the project's when it is
            # written in the tree or called straight from there (a component
            # of a package the tree asks for, or a wrapper like find_dependency).
            owner = next((c for c in reversed(stack) if c is not None and c["cmd"] in OWNER_COMMANDS), call)
            index = next(i for i in range(len(stack)) if stack[i] is owner)
            caller = stack[index - 1] if index > 0 else None
            if not (ours(owner) or ours(caller)):
                continue
            asker = owner if ours(owner) else caller
            where = "%s:%d: %s(%s)" % (os.path.relpath(asker["file"], source_dir), asker["line"], asker["cmd"],
                                       " ".join(asker["args"]))
            args = call["args"]
            if cmd == "find_package":
                var = args[0] + "_DIR"
                paths = [cache.get(var, "")]
            elif cmd in FIND_RESULT_COMMANDS:
                var = args[0]
                value = cache.get(var, "")
                paths = [value]
                if cmd == "find_path":
                    paths = [os.path.join(value, name) for name in names_after(args, 0)] if value else []
            else:
                continue  # its results are those of the find_library calls inside it
            for path in paths:
                if os.path.isabs(path) and os.path.exists(path):
                    found.append((where, var, path))
    return found


def installed_packages():
    fields = ["Package", "db:Status-Status", "Essential", "Priority", "Provides", "Depends", "Pre-Depends",
              "Recommends"]
    out = subprocess.run(["dpkg-query", "-W", "-f=" + "\t".join("${%s}" % f for f in fields) + "\n"],
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    packages = {}
    for line in out.splitlines():
        row = dict(zip(fields, line.split("\t")))
        if row["db:Status-Status"] == "installed":
            packages[row["Package"]] = row
    return packages


def package_names(relation_field):
    """Every package a Depends-style field names, each alternative included."""
    names = []
    for alternative in re.split(r"[,|]", relation_field):
        name = re.sub(r"\(.*?\)|\[.*?\]|<.*?>", "", alternative).strip().split(":")[0]
        if name:
            names.append(name)
    return names


def what_the_build_list_brings(package_list, packages):
    providers = {}
    for name, row in packages.items():
        for virtual in package_names(row["Provides"]):
            providers.setdefault(virtual, []).append(name)
    with open(package_list, encoding="utf-8") as lines:
        wanted = [w for line in lines if not line.lstrip().startswith("#") for w in line.split()]
    # A minimal Debian system has the essential and required packages.
    wanted += [n for n, row in packages.items() if row["Essential"] == "yes" or row["Priority"] == "required"]
    brought = set()
    while wanted:
        name = wanted.pop()
        if name in brought:
            continue
        brought.add(name)
        wanted += providers.get(name, [])
        row = packages.get(name)
        if row:
            wanted += package_names(", ".join(row[f] for f in ("Depends", "Pre-Depends", "Recommends")))
    return brought


def owners(path):
    """The packages that hold path, trying the merged-/usr spellings too."""
    candidates = [path, os.path.realpath(path)]
    for p in list(candidates):
        if p.startswith("/usr/"):
            candidates.append(p[len("/usr"):])
        else:
            candidates.append("/usr" + p)
    for p in candidates:
        result = subprocess.run(["dpkg-query", "-S", p], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        for line in result.stdout.splitlines():
            if line.startswith("diversion ") or ": " not in line:
                continue
            held, held_path = line.split(": ", 1)
            if held_path == p:
                return [name.strip().split(":")[0] for name in held.split(",")]
    return []


def main():
    cmake, source_dir, work_dir = sys.argv[1:4]
    shutil.rmtree(work_dir, ignore_errors=True)
    os.makedirs(work_dir)
    build_dir, trace = configure(cmake, source_dir, work_dir)
    if shutil.which("dpkg-query") is None:
        print("No dpkg here: where the dependencies come from is not checked.")
        sys.exit(77)

    package_list = os.path.join(source_dir, "tools", "packages-build.txt")
    brought = what_the_build_list_brings(package_list, installed_packages())
    faults = []
    seen = set()
    for where, var, path in our_finds(trace, source_dir, read_cache(build_dir)):
        if (where, path) in seen:
            continue
        seen.add((where, path))
        held_by = owners(path)
        if not held_by:
            print("not judged (no Debian package holds it): %s -> %s (%s)" % (where, path, var))
        elif any(name in brought for name in held_by):
            print("ok: %s -> %s (%s), from %s" % (where, path, var, " or ".join(held_by)))
        else:
            faults.append("%s\n    found %s (%s), from %s, which tools/packages-build.txt does not bring"
                          % (where, path, var, " or ".join(held_by)))
    if not seen:
        print("FAILED: the trace of the run build shows no dependency found at all; the check is broken")
        sys.exit(1)
    if faults:
        print("\n".join(["FAILED: the build tools/run.sh makes looks for what only the full build needs:"] + faults))
        print("Put it behind BUILD_TESTING, TAVRIX_BENCH or TAVRIX_FUZZ, or, if the calculator needs it, "
              "add its package to tools/packages-build.txt.")
        sys.exit(1)


if __name__ == "__main__":
    main()
