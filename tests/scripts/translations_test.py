#!/usr/bin/env python3
"""The accelerator rule of scripts/translations.py check: on catalogues of one
message each.

Usage: translations_test.py SOURCE_ROOT
"""
import importlib.util
import os
import sys
import tempfile
import unittest
from xml.sax.saxutils import escape

translations = None


def load_script(root):
    spec = importlib.util.spec_from_file_location("translations", os.path.join(root, "scripts", "translations.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class AcceleratorRuleTest(unittest.TestCase):
    def problems(self, source, translation, comment=None):
        comment_line = "<comment>%s</comment>" % escape(comment) if comment else ""
        text = ('<?xml version="1.0" encoding="utf-8"?>\n<TS version="2.1" language="ru_RU">'
                "<context><name>VyASMWindow</name><message><source>%s</source>%s"
                "<translation>%s</translation></message></context></TS>"
                % (escape(source), comment_line, escape(translation)))
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "catalogue.ts")
            with open(path, "w", encoding="utf-8") as catalogue:
                catalogue.write(text)
            return translations.catalogue_problems(path)

    def test_accelerators(self):
        # (source, translation, disambiguation, whether the check accepts it)
        cases = [
            ("&Exit", "&Выход", None, True),
            ("Find && Replace", "Найти и заменить", None, True),
            ("&Exit", "Выход", None, False),
            ("&Exit", "&Вы&ход", None, False),
            ("Connect", "&Подключить", None, False),
            # A menu-bar title may gain the accelerator its English lacks, no more.
            ("Project", "П&роект", "menu bar", True),
            ("Project", "Проект", "menu bar", True),
            ("Project", "&Про&ект", "menu bar", False),
            ("Fi&le", "&Файл", "menu bar", True),
            ("Fi&le", "Файл", "menu bar", False),
            ("Project", "П&роект", "another", False),
        ]
        for source, translation, comment, accepted in cases:
            with self.subTest(source=source, translation=translation, comment=comment):
                problems = self.problems(source, translation, comment)
                if accepted:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1)
                    self.assertIn("accelerator", problems[0])


if __name__ == "__main__":
    translations = load_script(os.path.abspath(sys.argv.pop(1)))
    unittest.main()
