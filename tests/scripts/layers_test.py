#!/usr/bin/env python3
"""scripts/layers.py on the real tree and on copies of it with one change each:
an include, a link or a source file in a new subfolder of a library.

Usage: layers_test.py SOURCE_ROOT
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = None
LIBRARY_FOLDERS = ["runner", "compiler", "widgets", "device", "project", "debugger", "shell", "dfu"]


def run_layers(root):
    script = os.path.join(ROOT, "scripts", "layers.py")
    result = subprocess.run([sys.executable, script, root], capture_output=True, text=True, timeout=120)
    return result.returncode, result.stderr.splitlines()


class LayersTest(unittest.TestCase):
    def copy_of_tree(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        for name in LIBRARY_FOLDERS:
            shutil.copytree(os.path.join(ROOT, name), os.path.join(folder.name, name))
        shutil.copy(os.path.join(ROOT, "CMakeLists.txt"), folder.name)
        return folder.name

    def add_source(self, root, path, includes, listed=True):
        """A source file at path (relative to root) with the given quoted
        includes; listed: named in its library's build file."""
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as source:
            source.write("".join('#include "%s"\n' % name for name in includes))
        if listed and path.endswith(".cpp"):
            library = path.split("/")[0]
            relative = path[len(library) + 1:]
            self.append_build_line(root, library, "target_sources(zorv_%s PRIVATE %s)" % (library, relative))

    def append_build_line(self, root, library, line):
        with open(os.path.join(root, library, "CMakeLists.txt"), "a", encoding="utf-8") as build_file:
            build_file.write("\n" + line + "\n")

    def test_real_tree_passes(self):
        status, problems = run_layers(ROOT)
        self.assertEqual(problems, [])
        self.assertEqual(status, 0)

    def test_includes_in_new_subfolders(self):
        # (new file, its includes, the problem it must cause or None)
        cases = [
            ("device/transport/Bridge.cpp", ["VyASMWindow.h"],
             "device includes shell (device/transport/Bridge.cpp)"),
            ("device/transport/deep/Relay.h", ["../../../shell/SingleAppHandler.h"],
             "device includes shell (device/transport/deep/Relay.h)"),
            ("project/editor/folding/Fold.cpp", ["VyDeviceProtocol.h"],
             "project includes device (project/editor/folding/Fold.cpp)"),
            ("widgets/themes/Theme.cpp", ["VyASMDebugger.h"],
             "widgets includes debugger (widgets/themes/Theme.cpp)"),
            # A subfolder of the instruction set table is the table's, not the runner's.
            ("runner/isa/tables/Extra.h", ["Machine.h"], "isa includes runner (runner/isa/tables/Extra.h)"),
            ("compiler/zorvc/options/Options.h", ["VyASMWindow.h"],
             "zorvc includes shell (compiler/zorvc/options/Options.h)"),
            ("shell/pages/Extra.cpp", ["VyDeviceProtocol.h", "ZorvProject.h", "DarkMode.h"], None),
            ("debugger/views/View.cpp", ["VyDeviceProtocol.h", "ZorvProject.h"], None),
            ("dfu/rs485/Frame.h", ["VyHalPacket.h"], None),
        ]
        for path, includes, problem in cases:
            with self.subTest(path=path):
                root = self.copy_of_tree()
                self.add_source(root, path, includes)
                status, problems = run_layers(root)
                self.assertEqual(problems, [problem] if problem else [])
                self.assertEqual(status, 1 if problem else 0)

    def test_links(self):
        cases = [
            # project sits on the compiler and the widgets, not on the device link
            ("project", "target_link_libraries(zorv_project PUBLIC zorv_device)",
             ["project links device (project/CMakeLists.txt)"]),
            ("device", "target_link_libraries(zorv_device PUBLIC zorv_shell)",
             ["device links shell (device/CMakeLists.txt)"]),
            ("dfu", "target_link_libraries(zorv_dfu PUBLIC zorv_project)",
             ["dfu links project (dfu/CMakeLists.txt)"]),
        ]
        for library, line, expected in cases:
            with self.subTest(line=line):
                root = self.copy_of_tree()
                self.append_build_line(root, library, line)
                status, problems = run_layers(root)
                self.assertEqual(problems, expected)
                self.assertEqual(status, 1)

    def test_source_of_a_new_subfolder_in_no_build_file(self):
        root = self.copy_of_tree()
        self.add_source(root, "device/transport/Bridge.cpp", ["DarkMode.h"], listed=False)
        status, problems = run_layers(root)
        self.assertEqual(problems, ["device/transport/Bridge.cpp is in no build file"])
        self.assertEqual(status, 1)


if __name__ == "__main__":
    ROOT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
