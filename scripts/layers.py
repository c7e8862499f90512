#!/usr/bin/env python3
"""Checks that the libraries depend one way: by the #include "..." lines of
their sources, by the symbols their object files take from each other (nm),
and by the libraries their build files link.

    isa                         the instruction set table
    runner   -> isa             velmora-zdb (with its disassembly library)
    compiler -> isa             the script compiler
    widgets                     ZorvIDE's generic widgets and services
    device   -> widgets         the device link
    project  -> compiler widgets  projects, the Build and the editor
    debugger -> project device  the debugger page
    shell    -> debugger        the main window
    dfu      -> device          the firmware updater

A library may use the libraries it names and everything below them; the
compiler and the runner share only the instruction set table, and nothing
of the IDE reaches the runner (velmora-zdb is a separate process). The
programs sit on top: velmora-zdb on the runner, zorvc on the compiler,
ZorvIDE on the shell and the firmware updater.

Every folder under a library's folder belongs to that library, however
deep, unless it is the folder of another library or program (runner/isa,
compiler/zorvc): a new subfolder is checked without a change here.

An include is resolved as the compiler does: for a quoted name the includer's
own folder first, then the library folders; a name no library folder holds
(Qt, the system, generated files) is left alone. A link is checked when a library's build
file names another of these libraries: it must point down and the library
must use it (an include or a symbol; without --objects, an include).

With --objects BUILD the object files under the build folder BUILD are read
as well, and the runner's own modules are checked by runner-layers.py.

Usage: scripts/layers.py [--graph] [--objects BUILD] [source root]
Exit status 1 when anything points upward, a link is unused, or a library's
source file is named in no build file (the source lists are explicit).
"""

import os
import re
import subprocess
import sys

# Each library with the libraries it may use directly (lowest first).
DEPENDS = {
    "isa": [],
    "runner": ["isa"],
    "compiler": ["isa"],
    "widgets": [],
    "device": ["widgets"],
    "project": ["compiler", "widgets"],
    "debugger": ["project", "device"],
    "shell": ["debugger"],
    "dfu": ["device"],
    # the programs
    "velmora-zdb": ["runner"],
    "zorvc": ["compiler"],
    "ZorvIDE": ["shell", "dfu"],
}

# The folder of each library or program: its files and every subfolder's,
# except the subfolders that are another library's or program's folder.
FOLDERS = {
    "isa": "runner/isa",
    "runner": "runner",
    "compiler": "compiler",
    "widgets": "widgets",
    "device": "device",
    "project": "project",
    "debugger": "debugger",
    "shell": "shell",
    "dfu": "dfu",
    "zorvc": "compiler/zorvc",
}

# Program entries that sit in a library's folder.
PROGRAM_FILES = {
    "runner/main.cpp": "velmora-zdb",
    "shell/main.cpp": "ZorvIDE",
}

# Build targets of each library or program, by their CMake names.
TARGETS = {
    "zorv_isa": "isa",
    "zorv_disasm": "runner",
    "zorv_runner": "runner",
    "zorv_compiler": "compiler",
    "zorv_widgets": "widgets",
    "zorv_device": "device",
    "zorv_project": "project",
    "zorv_debugger": "debugger",
    "zorv_shell": "shell",
    "zorv_dfu": "dfu",
    "velmora-zdb": "velmora-zdb",
    "zorvc": "zorvc",
    "ZorvIDE": "ZorvIDE",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+(["<])([^">]+)[">]', re.M)
LINK = re.compile(r"target_link_libraries\s*\(\s*([\w-]+)([^)]*)\)", re.S)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".def", ".l", ".yy")


def reachable():
    """Library -> every library it may use (its own dependencies, closed)."""
    closed = {}

    def below(library):
        if library not in closed:
            found = set()
            for other in DEPENDS[library]:
                found.add(other)
                found |= below(other)
            closed[library] = found
        return closed[library]

    for library in DEPENDS:
        below(library)
    return closed


def library_of(folder, name):
    """The library (or program) a source file belongs to: the one whose folder
    holds it most closely."""
    owner, depth = None, -1
    for library, home in FOLDERS.items():
        if (folder == home or folder.startswith(home + "/")) and home.count("/") > depth:
            owner, depth = library, home.count("/")
    if owner is None:
        return None
    return PROGRAM_FILES.get(folder + "/" + name, owner)


def source_folders(root):
    """Every folder under the library folders, relative to root ('/' between parts)."""
    homes = set(FOLDERS.values())
    for home in sorted(homes):
        for folder, subfolders, _ in os.walk(os.path.join(root, home)):
            relative = os.path.relpath(folder, root).replace(os.sep, "/")
            yield relative
            # Another library's folder inside this one is walked as its own.
            subfolders[:] = sorted(name for name in subfolders
                                   if not name.startswith(".") and relative + "/" + name not in homes)


def source_files(root):
    """(library, folder, file name) of every source file."""
    for folder in source_folders(root):
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if name.endswith(SOURCE_ENDINGS) and os.path.isfile(os.path.join(root, folder, name)):
                yield library_of(folder, name), folder, name


def read_includes(root):
    """Library -> {included library: first including file}."""
    homes = {}
    for library, folder, name in source_files(root):
        homes.setdefault(name, set()).add((library, folder))
    graph = {library: {} for library in DEPENDS}
    may_use = reachable()
    for library, folder, name in source_files(root):
        with open(os.path.join(root, folder, name), encoding="utf-8") as source:
            text = source.read()
        for quote, included in INCLUDE.findall(text):
            if quote == '"' and os.path.exists(os.path.join(root, folder, included)):
                # the includer's own folder
                own = os.path.normpath(os.path.join(folder, included))
                candidates = {library_of(os.path.dirname(own), os.path.basename(own))}
            else:
                candidates = {home for home, _ in homes.get(os.path.basename(included), ())}
            candidates.discard(None)
            if not candidates or library in candidates:
                continue
            # A name held by several libraries counts as the allowed one when there is one.
            allowed = sorted(candidates & may_use[library])
            target = allowed[0] if allowed else sorted(candidates)[0]
            graph[library].setdefault(target, "%s/%s" % (folder, name))
    return graph


def read_links(root):
    """Library -> {linked library: build file} from the build files."""
    links = {library: {} for library in DEPENDS}
    for folder, _, names in os.walk(root):
        relative = os.path.relpath(folder, root)
        top = relative.split(os.sep)[0]
        if top in ("tests", "bench", ".git") or top.startswith("build"):
            continue
        if "CMakeLists.txt" not in names:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        with open(path, encoding="utf-8") as build_file:
            text = re.sub(r"#[^\n]*", "", build_file.read())
        for target, rest in LINK.findall(text):
            if target not in TARGETS:
                continue
            for word in re.findall(r"[\w-]+", rest):
                if word in TARGETS and TARGETS[word] != TARGETS[target]:
                    links[TARGETS[target]].setdefault(TARGETS[word], os.path.relpath(path, root))
    return links


def unlisted_sources(root):
    """Source files of a library folder that no build file names (the lists are explicit)."""
    build_text = {}
    for library, folder, name in source_files(root):
        if not name.endswith(".cpp"):
            continue
        top = folder.split("/")[0]
        if top not in build_text:
            texts = []
            for where, _, names in os.walk(os.path.join(root, top)):
                if "CMakeLists.txt" in names:
                    with open(os.path.join(where, "CMakeLists.txt"), encoding="utf-8") as build_file:
                        texts.append(build_file.read())
            build_text[top] = "\n".join(texts)
        if not re.search(r"(^|[\s/])%s\b" % re.escape(name), build_text[top], re.M):
            yield "%s/%s" % (folder, name)


def read_symbols(build):
    """Library -> {library whose symbols it uses: one such symbol}."""
    objects = {}
    for folder, _, names in os.walk(build):
        targets = [part[:-len(".dir")] for part in folder.split(os.sep) if part.endswith(".dir")]
        if targets and targets[-1] in TARGETS:
            objects.setdefault(TARGETS[targets[-1]], []).extend(
                os.path.join(folder, name) for name in names if name.endswith(".o"))
    defined, used = {}, {}
    for library, paths in sorted(objects.items()):
        if not paths:
            continue
        # One nm for all of a library's objects; a file's name heads its listing.
        listing = subprocess.run(["nm", "-g"] + sorted(paths), capture_output=True, text=True, check=True).stdout
        for line in listing.splitlines():
            fields = line.split()
            if len(fields) == 2 and fields[0] == "U":
                used.setdefault(library, set()).add(fields[1])
            elif len(fields) == 3 and fields[1] in "TDBR":
                defined.setdefault(fields[2], set()).add(library)
    graph = {library: {} for library in DEPENDS}
    for library, symbols in used.items():
        for symbol in sorted(symbols):
            owners = defined.get(symbol, set())
            # A symbol defined in several libraries is no one library's.
            if len(owners) == 1 and library not in owners:
                graph[library].setdefault(next(iter(owners)), symbol)
    return graph


def main(argv):
    show_graph = "--graph" in argv
    rest = [a for a in argv[1:] if a != "--graph"]
    build = None
    if "--objects" in rest:
        at = rest.index("--objects")
        build = rest[at + 1]
        del rest[at:at + 2]
    here = os.path.dirname(os.path.abspath(__file__))
    root = rest[0] if rest else os.path.join(here, "..")
    may_use = reachable()
    problems = []

    includes = read_includes(root)
    symbols = read_symbols(build) if build else {library: {} for library in DEPENDS}
    links = read_links(root)
    for library in DEPENDS:
        for other, where in sorted(includes[library].items()):
            if other not in may_use[library]:
                problems.append("%s includes %s (%s)" % (library, other, where))
        for other, symbol in sorted(symbols[library].items()):
            if other not in may_use[library]:
                problems.append("%s uses symbols of %s (%s)" % (library, other, symbol))
        for other, where in sorted(links[library].items()):
            if other not in may_use[library]:
                problems.append("%s links %s (%s)" % (library, other, where))
            elif other not in includes[library] and other not in symbols[library]:
                problems.append("%s links %s but uses nothing of it (%s)" % (library, other, where))
    for source in unlisted_sources(root):
        problems.append("%s is in no build file" % source)
    if show_graph:
        for library in DEPENDS:
            used = sorted(set(includes[library]) | set(symbols[library]))
            print("%-12s -> %s" % (library, " ".join(used) or "-"))

    if build:
        # The runner's modules among themselves.
        runner = subprocess.run([sys.executable, os.path.join(here, "runner-layers.py"),
                                 "--objects", build, root], capture_output=True, text=True)
        if runner.returncode != 0:
            problems += ["runner: " + line for line in runner.stderr.splitlines()]
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
