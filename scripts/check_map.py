#!/usr/bin/env python3
"""Map check: HACKING.md's "Source layout" must name every folder of the layer table (scripts/check_layers.py)
as `folder/`, and every folder it names must exist. Prints each mismatch and exits 1.

Usage: check_map.py [ROOT]   (ROOT: the source tree, default the folder above this script)
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import ALLOWED  # noqa: E402

FOLDER = re.compile(r'`([a-z0-9_]+(?:/[a-z0-9_]+)*)/`')


def layout_section(text):
    """The text under the "## Source layout" heading, up to the next heading of that level."""
    match = re.search(r'^## Source layout\n(.*?)(?=^## |\Z)', text, re.S | re.M)
    return match.group(1) if match else None


def check(root):
    path = os.path.join(root, 'HACKING.md')
    if not os.path.exists(path):
        return ['HACKING.md: missing']
    with open(path, encoding='utf-8') as f:
        section = layout_section(f.read())
    if section is None:
        return ['HACKING.md: no "## Source layout" heading']
    named = set(FOLDER.findall(section))
    mismatches = [f'HACKING.md: the map does not name `{folder}/`' for folder in sorted(ALLOWED) if folder not in named]
    mismatches += [f'HACKING.md: the map names `{folder}/`, which does not exist'
                   for folder in sorted(named) if not os.path.isdir(os.path.join(root, folder))]
    return mismatches


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    mismatches = check(root)
    for mismatch in mismatches:
        print(mismatch)
    if mismatches:
        return 1
    print('map check: HACKING.md names every folder of the layer table')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
