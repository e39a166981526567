#!/usr/bin/env python3
"""Checks that the source folders include one way: each folder under src/
includes only itself and the folders below it, in the order of the layer table
in docs/architecture.md, and <windows.h> appears only where windows are made
or the operating system is called.

Usage: check_layers.py [ROOT]   (ROOT holds src/ and docs/architecture.md;
default: this script's project). Prints every offending file and line and
exits 1 when there is one."""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# A line of the table: "src/<folder>/" at the start of a line of the first
# code block under the "Layers and folders" heading.
TABLE_LINE = re.compile(r"^src/([a-z_]+)/")


def layer_table(architecture):
    lines = architecture.read_text(encoding="utf-8").splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.startswith("## Layers and folders"))
        fence = next(i for i in range(start, len(lines)) if lines[i].startswith("```"))
    except StopIteration:
        sys.exit(f"{architecture}: no code block under '## Layers and folders'")
    table = []
    for line in lines[fence + 1:]:
        if line.startswith("```"):
            break
        match = TABLE_LINE.match(line)
        if match:
            table.append(match.group(1))
    if not table:
        sys.exit(f"{architecture}: the layer table lists no src/ folder")
    return table


def may_include_windows_h(folder, name):
    # The operating-system layer, the window kit, each form's window file and WinMain.
    return folder in ("platform", "ui") or name.endswith("_form.cpp") or (folder, name) == ("app", "main.cpp")


def check(root):
    src = root / "src"
    table = layer_table(root / "docs" / "architecture.md")
    rank = {folder: i for i, folder in enumerate(table)}
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".rc") or not path.is_file():
            continue
        relative = path.relative_to(src)
        if len(relative.parts) < 2:
            continue
        folder = relative.parts[0]
        if folder not in rank:
            faults.append(f"src/{relative}: folder '{folder}' is not in the layer table")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, target = match.groups()
            where = f"src/{relative}:{number}"
            if kind == "<":
                if target.lower() == "windows.h" and not may_include_windows_h(folder, path.name):
                    faults.append(f"{where}: <windows.h> outside platform/, ui/ and the forms' window files")
                continue
            target_folder = target.split("/")[0] if "/" in target else None
            if target_folder in rank and rank[target_folder] > rank[folder]:
                faults.append(f"{where}: {folder}/ includes \"{target}\" from {target_folder}/, a higher layer")
    return faults


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check: {len(faults)} fault(s)")
        return 1
    print("layer check: every include goes down or sideways")
    return 0


if __name__ == "__main__":
    sys.exit(main())
