#!/usr/bin/env python3
"""The map check on small fixture trees: a map naming every folder of the layer table passes; a map that leaves a
folder out, names a folder that does not exist, or has no "Source layout" heading fails, naming why."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts')
sys.path.insert(0, SCRIPTS)
from check_layers import ALLOWED  # noqa: E402

CHECKER = os.path.join(SCRIPTS, 'check_map.py')


def full_map(skip=(), extra=()):
    rows = [f'| `{folder}/` | x |' for folder in sorted(ALLOWED) if folder not in skip]
    rows += [f'| `{folder}/` | x |' for folder in extra]
    return '# Map\n\n## Source layout\n\n' + '\n'.join(rows) + '\n\n## Other\n\n`gone/`\n'


class CheckMapTest(unittest.TestCase):
    def run_checker(self, text):
        with tempfile.TemporaryDirectory() as root:
            for folder in ALLOWED:
                os.makedirs(os.path.join(root, folder), exist_ok=True)
            if text is not None:
                with open(os.path.join(root, 'HACKING.md'), 'w', encoding='utf-8') as f:
                    f.write(text)
            done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_full_map_passes(self):
        code, out = self.run_checker(full_map())
        self.assertEqual(code, 0, out)

    def test_faults_fail_naming_why(self):
        cases = [
            ('folder_left_out', full_map(skip=('lists/tools',)), 'the map does not name `lists/tools/`'),
            ('folder_missing', full_map(extra=('lists/gone',)), 'names `lists/gone/`, which does not exist'),
            ('no_heading', '# Map\n\n`platform/`\n', 'no "## Source layout" heading'),
            ('no_file', None, 'HACKING.md: missing'),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                code, out = self.run_checker(text)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == '__main__':
    unittest.main()
