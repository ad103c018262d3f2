"""Runs the samples of one Markdown page, so that what the docs show is what
the programs do.

Every fenced block in sh, python, cpp or cmake is a sample, and each must
either run here or say why not. What a block is, is said by an HTML
comment (invisible on the rendered page) on the line before it, or before
its blank line:

  <!-- sample: not run: REASON -->   the block is shown only; REASON says why
  <!-- sample: file NAME -->         the block is the contents of file NAME
  <!-- sample: run -->               the sh block runs in bash (-e, pipefail)
  <!-- sample: run, exit N -->       ... and must end with status N
  <!-- sample: run: COMMAND -->      a command run without being shown
  <!-- sample: stdout -->            the block is the last run's standard output
  <!-- sample: stderr -->            ... its standard error
  <!-- sample: python with: CODE --> the python block runs after CODE
  <!-- sample: excerpt of PATH -->   every line of the block is a line of PATH
                                     (in the source tree), which a test runs

A python block of `>>>` lines needs no comment: it is a doctest, and all
the doctests of a page share one namespace, as one interpreter session
would. A cpp block is compiled by the build into the program given with
--cpp (a main() printing the variables of `<!-- sample: cpp prints NAME:
VALUE -->`), and this script checks what it prints. Everything runs in a
scratch folder of the page's own, in page order; a run's output is
compared once the files that follow it are written.

Usage: run_doc_samples.py PAGE SCRATCH [--path DIR] [--source DIR] [--cpp PROGRAM]
       run_doc_samples.py PAGE --write-cpp OUTPUT.cpp
"""

import argparse
import difflib
import doctest
import os
import re
import shutil
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path

SAMPLE_LANGUAGES = {"sh", "python", "cpp", "cmake"}
FENCE = re.compile(r"^( *)(```+)\s*([A-Za-z0-9_+-]*)\s*$")
MARKER = re.compile(r"^\s*<!--\s*sample:\s*(.*?)\s*-->\s*$")


@dataclass
class Block:
    line: int  # of the opening fence, counted from 1
    language: str
    text: str
    markers: list = field(default_factory=list)  # the Markers above it, in page order


@dataclass
class Marker:
    line: int
    text: str


def read_page(path):
    """The page's fenced blocks, each with the markers just above it, and
    the markers that stand alone (hidden commands): items in page order."""
    lines = Path(path).read_text(encoding="utf-8").splitlines()
    items, pending, index = [], [], 0
    while index < len(lines):
        line = lines[index]
        marker = MARKER.match(line)
        fence = FENCE.match(line)
        if marker:
            pending.append(Marker(index + 1, marker.group(1)))
        elif fence:
            indent, ticks, language = fence.groups()
            opening, body = index + 1, []
            index += 1
            while index < len(lines) and not re.match(rf"^ *{ticks}\s*$", lines[index]):
                text = lines[index]
                body.append(text[len(indent):] if text.startswith(indent) else text.lstrip())
                index += 1
            if index == len(lines):
                raise SystemExit(f"{path}:{opening}: this block is never closed")
            block = Block(opening, language, "".join(text + "\n" for text in body))
            # A hidden command among the markers runs where it stands, before
            # the block; the others say what the block is.
            for pending_marker in pending:
                run = parse_run(pending_marker.text)
                if run and run[1] is not None:
                    items.append(pending_marker)
                else:
                    block.markers.append(pending_marker)
            pending = []
            items.append(block)
        elif line.strip():
            items.extend(pending)
            pending = []
        index += 1
    items.extend(pending)
    return items


class Failures:
    def __init__(self, page):
        self.page, self.count = page, 0

    def __call__(self, line, message):
        self.count += 1
        print(f"{self.page}:{line}: {message}", file=sys.stderr)


def show_difference(expected, actual):
    return "".join(difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                        "shown", "actual", n=1))


class Run:
    """A command, run when its output is first needed."""

    def __init__(self, line, command, status):
        self.line, self.command, self.status = line, command, status
        self.result = None

    def outcome(self, scratch, environment, fail):
        if self.result is None:
            self.result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", self.command],
                                         cwd=scratch, env=environment, capture_output=True, text=True)
            if self.result.returncode != self.status:
                fail(self.line, f"exit status {self.result.returncode}, not {self.status}:\n"
                                f"{self.command}{self.result.stderr}")
        return self.result


def parse_run(text):
    """`run`, `run, exit N`, `run: COMMAND`, `run, exit N: COMMAND`."""
    match = re.fullmatch(r"run(?:,\s*exit\s+(\d+))?(?::\s*(.*))?", text, re.S)
    if not match:
        return None
    return int(match.group(1) or 0), match.group(2)


def cpp_prints(block):
    for marker in block.markers:
        match = re.fullmatch(r"cpp prints (.*)", marker.text)
        if match:
            pairs = [item.split(":", 1) for item in match.group(1).split(",")]
            return [(name.strip(), value.strip()) for name, value in pairs]
    return None


def write_cpp(page, output):
    """The page's C++ sample as a program that prints the variables its
    marker names, each as the shortest text that reads back to it."""
    blocks = [item for item in read_page(page) if isinstance(item, Block) and item.language == "cpp"]
    runnable = [block for block in blocks if cpp_prints(block)]
    if len(runnable) != 1:
        raise SystemExit(f"{page}: expected one C++ sample marked `cpp prints`, found {len(runnable)}")
    block = runnable[0]
    prints = "".join(f'    Print("{name}", {name});\n' for name, _ in cpp_prints(block))
    Path(output).write_text(
        f"// Made from {Path(page).name}'s C++ sample (line {block.line}) by run_doc_samples.py.\n"
        f"#line {block.line + 1} \"{page}\"\n{block.text}"
        "#line 1 \"run_doc_samples.py\"\n"
        "#include <charconv>\n#include <cstdio>\n"
        "static void Print(const char* name, double value) {\n"
        "    char text[64];\n"
        "    *std::to_chars(text, text + sizeof text - 1, value).ptr = '\\0';\n"
        "    std::printf(\"%s: %s\\n\", name, text);\n"
        "}\n"
        f"int main() {{\n{prints}}}\n", encoding="utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("scratch", nargs="?")
    parser.add_argument("--path", action="append", default=[], help="a folder put first on PATH")
    parser.add_argument("--cpp", help="the program built from the page's C++ sample")
    parser.add_argument("--source", help="the source tree, $TAVRIX_SOURCE_DIR to the commands")
    parser.add_argument("--write-cpp", metavar="OUTPUT")
    arguments = parser.parse_args()
    if arguments.write_cpp:
        write_cpp(arguments.page, arguments.write_cpp)
        return 0

    page = Path(arguments.page)
    scratch = Path(arguments.scratch)
    if scratch.exists():
        shutil.rmtree(scratch)
    scratch.mkdir(parents=True)
    environment = dict(os.environ)
    if arguments.source:
        environment["TAVRIX_SOURCE_DIR"] = os.path.abspath(arguments.source)
    environment["PATH"] = os.pathsep.join([*map(os.path.abspath, arguments.path), environment["PATH"]])
    fail = Failures(page)
    namespace = {"__name__": "__doc_samples__"}
    last_run, ran, shown = None, 0, 0
    here = os.getcwd()
    os.chdir(scratch)
    try:
        for item in read_page(page):
            if isinstance(item, Marker):
                run = parse_run(item.text)
                if run is None or run[1] is None:
                    fail(item.line, f"a marker with no block below it: {item.text}")
                    continue
                if last_run:
                    last_run.outcome(scratch, environment, fail)
                last_run = Run(item.line, run[1], run[0])
                last_run.outcome(scratch, environment, fail)
                ran += 1
                continue
            block = item
            kinds = [marker.text for marker in block.markers]
            not_run = [text for text in kinds if text.startswith("not run")]
            if not_run:
                if not re.fullmatch(r"not run:\s*\S.*", not_run[0]):
                    fail(block.line, "a sample not run must say why: `not run: REASON`")
                shown += 1
                continue
            handled = False
            for marker in block.markers:
                text = marker.text
                if text.startswith("file "):
                    name = text[len("file "):].strip()
                    (scratch / name).parent.mkdir(parents=True, exist_ok=True)
                    (scratch / name).write_text(block.text, encoding="utf-8")
                    handled = True
                elif text in ("stdout", "stderr"):
                    if last_run is None:
                        fail(block.line, f"{text} shown before any command ran")
                    else:
                        result = last_run.outcome(scratch, environment, fail)
                        actual = result.stdout if text == "stdout" else result.stderr
                        if actual != block.text:
                            fail(block.line, f"the {text} of the command on line {last_run.line} differs:\n"
                                             + show_difference(block.text, actual))
                    handled = True
                elif parse_run(text) and parse_run(text)[1] is None:
                    if block.language != "sh":
                        fail(block.line, "only sh blocks run as commands")
                    if last_run:
                        last_run.outcome(scratch, environment, fail)
                    last_run = Run(block.line, block.text, parse_run(text)[0])
                    ran += 1
                    handled = True
                elif text.startswith("python with:"):
                    setup = text[len("python with:"):].strip()
                    try:
                        exec(compile(setup + "\n" + block.text, f"{page}:{block.line}", "exec"), namespace)
                    except Exception as error:  # the page's code failed: say where
                        fail(block.line, f"the python sample raised {error!r}")
                    ran += 1
                    handled = True
                elif text.startswith("excerpt of "):
                    handled = True
                    ran += 1
                    if not arguments.source:
                        fail(block.line, "an excerpt needs the source tree (--source)")
                        continue
                    path = Path(arguments.source) / text[len("excerpt of "):].strip()
                    if not path.is_file():
                        fail(block.line, f"the excerpt's file {path} is not there")
                        continue
                    lines = {line.strip() for line in path.read_text(encoding="utf-8").splitlines()}
                    for offset, line in enumerate(block.text.splitlines(), start=1):
                        if line.strip() and line.strip() not in lines:
                            fail(block.line + offset, f"not a line of {path}: {line.strip()}")
                elif text.startswith("cpp prints"):
                    handled = True
                    ran += 1
                    if not arguments.cpp or not Path(arguments.cpp).is_file():
                        fail(block.line, "no program was built from this C++ sample (tests/docs/CMakeLists.txt)")
                        continue
                    expected = "".join(f"{name}: {value}\n" for name, value in cpp_prints(block))
                    result = subprocess.run([arguments.cpp], capture_output=True, text=True)
                    if result.returncode != 0 or result.stdout != expected:
                        fail(block.line, f"the C++ sample printed {result.stdout!r} (status "
                                         f"{result.returncode}), not {expected!r}")
                    for _, value in cpp_prints(block):
                        if value not in block.text:
                            fail(block.line, f"the sample itself does not show the {value} it prints")
                else:
                    fail(marker.line, f"unknown marker: {text}")
            if handled:
                continue
            if block.language == "python" and ">>>" in block.text:
                test = doctest.DocTestParser().get_doctest(block.text, namespace, f"{page.name}:{block.line}",
                                                           str(page), block.line)
                runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
                outcome = runner.run(test, out=sys.stderr.write, clear_globs=False)
                if outcome.failed:
                    fail(block.line, f"{outcome.failed} of {outcome.attempted} doctest examples failed")
                ran += 1
            elif block.language in SAMPLE_LANGUAGES:
                fail(block.line, f"a {block.language} sample that neither runs nor says why not "
                                 "(<!-- sample: run --> or <!-- sample: not run: REASON -->)")
        # A command whose output the page does not show must still succeed.
        if last_run:
            last_run.outcome(scratch, environment, fail)
    finally:
        os.chdir(here)
    if fail.count:
        return 1
    print(f"{page}: {ran} samples ran, {shown} shown only, as marked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
