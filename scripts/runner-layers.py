#!/usr/bin/env python3
"""Lists which velmora-zdb module includes which, and checks that they depend
one way: every #include "..." of another runner module must name a module of
the same layer or of a layer below.

A module is a header and its sources by base name (Machine.h, Machine.cpp);
the files that implement a header under another name are listed with it in
IMPLEMENTS. With --objects BUILD, the object files of the runner under the
build folder BUILD are checked the same way by the symbols they take from
each other (nm), which also catches a declaration written without its header.

Usage: scripts/runner-layers.py [--graph] [--objects BUILD] [source root]
Exit status 1 when an include or a symbol reference points upward, or when
modules of the image store, the machine and the hardware include each other
in a circle.
"""

import os
import re
import subprocess
import sys

# Lowest first. A module may include modules of its own layer and below.
LAYERS = [
    ("base", [
        "Log", "NullStream", "ConsoleEvents", "InstructionSet", "Opcodes", "WordOperations", "TextNumbers",
        "CommandLineOption", "CommandLineParser",
        # the disassembly library (zorv_disasm)
        "Disassembler", "DocumentWriter", "ImageCursor", "ImageExtensions", "ImageLayout",
        "InstructionDecoder", "JsonDocumentWriter", "MachineDump", "MarkupEscape",
        "TextDocumentWriter", "XmlDocumentWriter",
    ]),
    ("image store", ["ImageStore"]),
    ("machine", [
        "MachineState", "Machine", "FaultReport",
    ]),
    ("peripherals, timers, trace", [
        "Hal", "HalInternal", "HalTrace", "Builtins", "HalBoard",
    ]),
    ("console and servers", [
        "Console", "ConsoleCommands", "ConsoleInput", "DisassemblerMode", "VmDumps", "RunModes",
        "ServingModes", "DebugServer", "EmulatorProtocol", "RunSlice", "NetLog", "Slip", "TcpServer",
        "main",
    ]),
]

# Files that are parts of a module of another name. The machine is one module
# of several files: its hooks and the plain step are its own headers, and its
# decoded run falls back to the plain step for anything unusual, so the two
# run loops call each other.
IMPLEMENTS = {
    "ImageLoader": "Machine",
    "MachineImage": "Machine",
    "MachineHooks": "Machine",
    "MachineStep": "Machine",
    "DecodedRun": "Machine",
    "HalPeripherals": "Hal",
    "HalRing": "Hal",
    "HalTimers": "Hal",
    "ConsoleMode": "RunModes",
    "ProgramEntry": "RunModes",
}

FOLDERS = ["runner", "runner/net", "runner/isa"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def module_of(file_name):
    base = os.path.splitext(os.path.basename(file_name))[0]
    return IMPLEMENTS.get(base, base)


def read_graph(root):
    graph = {}
    for folder in FOLDERS:
        path = os.path.join(root, folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp", ".def")):
                continue
            module = module_of(name)
            with open(os.path.join(path, name), encoding="utf-8") as source:
                text = source.read()
            targets = graph.setdefault(module, set())
            for included in INCLUDE.findall(text):
                other = module_of(included)
                if other != module:
                    targets.add(other)
    return graph


def read_object_graph(build):
    """Module -> modules whose symbols its object files use."""
    objects = []
    for folder, _, names in os.walk(os.path.join(build, "runner")):
        objects += [os.path.join(folder, n) for n in names if n.endswith(".cpp.o")]
    defined, used = {}, {}
    for path in sorted(objects):
        module = module_of(os.path.basename(path)[:-len(".cpp.o")])
        listing = subprocess.run(["nm", "-g", path], capture_output=True, text=True, check=True).stdout
        for line in listing.splitlines():
            fields = line.split()
            if len(fields) == 2 and fields[0] == "U":
                used.setdefault(module, set()).add(fields[1])
            elif len(fields) == 3 and fields[1] in "TDBRV":
                defined.setdefault(fields[2], module)
    graph = {}
    for module, symbols in used.items():
        graph[module] = {defined[s] for s in symbols if s in defined and defined[s] != module}
    return graph


def layer_index():
    index = {}
    for number, (_, modules) in enumerate(LAYERS):
        for module in modules:
            index[module] = number
    return index


def circles(graph):
    """The groups of modules that include each other in a circle (Tarjan)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []

    def visit(module):
        index[module] = low[module] = len(index)
        stack.append(module)
        on_stack.add(module)
        for other in sorted(graph.get(module, ())):
            if other not in index:
                visit(other)
                low[module] = min(low[module], low[other])
            elif other in on_stack:
                low[module] = min(low[module], index[other])
        if low[module] == index[module]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == module:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for module in sorted(graph):
        if module not in index:
            visit(module)
    return found


def main(argv):
    show_graph = "--graph" in argv
    rest = [a for a in argv[1:] if a != "--graph"]
    build = None
    if "--objects" in rest:
        at = rest.index("--objects")
        build = rest[at + 1]
        del rest[at:at + 2]
    root = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    graph = read_graph(root)
    index = layer_index()
    problems = []
    for module in sorted(graph):
        if module not in index:
            problems.append("%s: not in any layer" % module)
    if show_graph:
        for number, (title, modules) in enumerate(LAYERS):
            print("%s:" % title)
            for module in modules:
                if module in graph:
                    print("  %-18s -> %s" % (module, " ".join(sorted(graph[module])) or "-"))
    for module in sorted(graph):
        for other in sorted(graph[module]):
            if module in index and other in index and index[other] > index[module]:
                problems.append("%s (%s) includes %s (%s)" % (
                    module, LAYERS[index[module]][0], other, LAYERS[index[other]][0]))
    # The layers of the run (image store, machine, hardware) must not circle
    # at all; circles inside the disassembly library or inside the console
    # and servers are listed, not failed.
    last = len(LAYERS) - 1
    for group in circles(graph):
        layers = {index.get(module, last) for module in group}
        if layers <= {0} or layers <= {last}:
            print("note: circle within %s: %s" % (LAYERS[layers.pop()][0], " ".join(group)))
        else:
            problems.append("circle: " + " ".join(group))
    if build:
        linked = read_object_graph(build)
        for module in sorted(linked):
            for other in sorted(linked[module]):
                if module in index and other in index and index[other] > index[module]:
                    problems.append("%s (%s) uses symbols of %s (%s)" % (
                        module, LAYERS[index[module]][0], other, LAYERS[index[other]][0]))
        for group in circles(linked):
            print("note: symbols used in a circle: " + " ".join(group))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
