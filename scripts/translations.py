#!/usr/bin/env python3
"""Keeps ZorvIDE's Russian catalogue in step with the sources.

  translations.py update   runs lupdate over the sources into the catalogue
                           (new texts arrive unfinished; texts gone from the
                           sources are dropped)
  translations.py check    runs the same lupdate into a temporary copy and
                           fails when a text is new or unfinished there, when
                           lupdate cannot place a text in its context, or when
                           a translation loses a placeholder or an accelerator
                           (a menu-bar title, marked "menu bar", may gain one:
                           every menu of the bar has a letter of its own)

Options: --lupdate PROGRAM (default: lupdate on the PATH), --root FOLDER (the
project folder; default: the parent of this script's folder).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CATALOGUE = "resources/shell/lang/zorvide_ru.ts"
# Every library ZorvIDE and its firmware updater show texts from.
SOURCE_FOLDERS = ["widgets", "device", "project", "debugger", "shell", "dfu"]
# lupdate's warnings name a source line: "path:line: text".
SOURCE_WARNING = re.compile(r"^\S+:\d+: ")
PLACEHOLDER = re.compile(r"%(?:L?[1-9][0-9]?|n|p)")
# The disambiguation of the menu bar's titles (shell/VyASMWindowForm.cpp).
MENU_BAR_TITLE = "menu bar"


def run_lupdate(lupdate, root, catalogue):
    command = [lupdate, "-silent", "-locations", "none", "-no-obsolete", "-target-language", "ru_RU"]
    command += SOURCE_FOLDERS + ["-ts", catalogue]
    result = subprocess.run(command, cwd=root, capture_output=True, text=True, timeout=120)
    output = (result.stdout + result.stderr).splitlines()
    if result.returncode != 0:
        sys.exit("lupdate failed:\n" + "\n".join(output))
    return [line for line in output if SOURCE_WARNING.match(line)]


def accelerators(text):
    """The mnemonic markers of a text: "&" before anything but "&" ("&&" is a plain ampersand)."""
    return len(re.findall(r"&(?!&)(?=\S)", text.replace("&&", "")))


def accelerator_kept(message, source, form):
    """The translation has the source's accelerator; a menu-bar title may
    gain one where the English title has none."""
    wanted = accelerators(source)
    if wanted == 0 and message.findtext("comment") == MENU_BAR_TITLE:
        return accelerators(form) <= 1
    return accelerators(form) == wanted


def is_markup(text):
    return bool(re.search(r"&(?:lt|gt|quot|amp|nbsp);|<[a-zA-Z/]", text))


def message_problems(context, message):
    source = message.findtext("source") or ""
    where = f'{context}: "{source}"'
    translation = message.find("translation")
    if translation is None:
        return [f"{where}: no translation"]
    if translation.get("type") == "unfinished":
        return [f"{where}: new or unfinished"]
    if message.get("numerus") == "yes":
        forms = [form.text or "" for form in translation.findall("numerusform")]
        if len(forms) != 3:
            return [f"{where}: Russian needs three plural forms, found {len(forms)}"]
    else:
        forms = [translation.text or ""]
    problems = []
    wanted = sorted(set(PLACEHOLDER.findall(source)))
    for form in forms:
        if not form.strip():
            problems.append(f"{where}: empty translation")
            continue
        found = sorted(set(PLACEHOLDER.findall(form)))
        if found != wanted:
            problems.append(f"{where}: placeholders {wanted} became {found} in \"{form}\"")
        if not is_markup(source) and not accelerator_kept(message, source, form):
            problems.append(f"{where}: the accelerator (&) is lost or doubled in \"{form}\"")
    return problems


def catalogue_problems(path):
    problems = []
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            problems += message_problems(name, message)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("action", choices=["update", "check"])
    parser.add_argument("--lupdate", default="lupdate")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    arguments = parser.parse_args()
    catalogue = os.path.join(arguments.root, CATALOGUE)

    if arguments.action == "update":
        warnings = run_lupdate(arguments.lupdate, arguments.root, catalogue)
        print("\n".join(warnings + catalogue_problems(catalogue)))
        return 0

    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, os.path.basename(CATALOGUE))
        shutil.copyfile(catalogue, copy)
        warnings = run_lupdate(arguments.lupdate, arguments.root, copy)
        problems = [f"lupdate: {line}" for line in warnings] + catalogue_problems(copy)
    if problems:
        print(f"{CATALOGUE} is not complete; run scripts/translations.py update, translate, and check again:")
        print("\n".join("  " + problem for problem in problems))
        return 1
    print(f"{CATALOGUE}: every text translated")
    return 0


if __name__ == "__main__":
    sys.exit(main())
