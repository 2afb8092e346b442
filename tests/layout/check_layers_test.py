#!/usr/bin/env python3
"""The layer check on small fixture trees: a clean tree passes; an include against the layer order, a window
including the main window, an include of the tests and an include circle fail, each naming where; so do a
widget header, a message box and event pumping in a model, which a window may use."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check_layers.py')


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text)


CLEAN = {
    'platform/clock.h': '#pragma once\n',
    'platform/widgets/box.h': '#include "platform/clock.h"\n',
    'transport/net/socket.h': '#include "platform/clock.h"\n#include <QString>\n',
    'transport/smtp/client.h': '#include "transport/net/socket.h"\n',
    'core/base/host.h': '#include "platform/widgets/box.h"\n',
    'core/project/files.cpp': '#include "core/base/host.h"\n#include "transport/smtp/client.h"\n',
    'core/sending/window.cpp': '#include "core/project/files.cpp"\n',
    'core/frame/main_form.h': '#include "core/sending/window.cpp"\n',
    'lists/common/tool_dialog.h': '#include "core/sending/window.cpp"\n',
    'lists/db_maker/window.h': '#include "lists/common/tool_dialog.h"\n',
    'lists/tools/editor.cpp': '#include "lists/db_maker/window.h"\n',
    'app/main.cpp': '#include "core/frame/main_form.h"\n#include "lists/tools/editor.cpp"\n',
}


class CheckLayersTest(unittest.TestCase):
    def run_checker(self, extra):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {**CLEAN, **extra})
            done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
            return done.returncode, done.stdout

    def assert_each_fails(self, cases, extra=None):
        """Each case (name, path, text, expected breach) planted alone in the clean tree fails naming where."""
        for name, path, text, expected in cases:
            with self.subTest(name):
                code, out = self.run_checker({path: text, **(extra or {})})
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_clean_tree_passes(self):
        code, out = self.run_checker({})
        self.assertEqual(code, 0, out)

    def test_breaches_fail_naming_file_and_line(self):
        cases = [
            ('upward', 'core/base/late.cpp', '// x\n#include "core/sending/window.cpp"\n',
             'core/base/late.cpp:2: core/base may not include core/sending/window.cpp'),
            ('main_window', 'core/dialogs/about.cpp', '#include "core/frame/main_form.h"\n',
             'core/dialogs/about.cpp:1: core/dialogs may not include core/frame/main_form.h'),
            ('side_layers', 'core/logs/log.cpp', '#include "core/schedule/task.h"\n',
             'core/logs/log.cpp:1: core/logs may not include core/schedule/task.h'),
            ('lists_editor', 'lists/tools/tool.cpp', '#include "core/frame/main_form.h"\n',
             'lists/tools/tool.cpp:1: lists/tools may not include core/frame/main_form.h'),
            ('lists_common_up', 'lists/common/grid.cpp', '#include "lists/tools/editor.cpp"\n',
             'lists/common/grid.cpp:1: lists/common may not include lists/tools/editor.cpp'),
            ('lists_areas_apart', 'lists/import/wizard.cpp', '#include "lists/db_maker/window.h"\n',
             'lists/import/wizard.cpp:1: lists/import may not include lists/db_maker/window.h'),
            ('lists_db_maker_up', 'lists/db_maker/run.cpp', '#include "lists/tools/editor.cpp"\n',
             'lists/db_maker/run.cpp:1: lists/db_maker may not include lists/tools/editor.cpp'),
            ('lists_outside_areas', 'lists/loose.cpp', '#include "lists/common/tool_dialog.h"\n',
             'lists/loose.cpp: in no folder of the layer table'),
            ('transport_up', 'transport/net/dns.cpp', '#include "core/base/host.h"\n',
             'transport/net/dns.cpp:1: transport/net may not include core/base/host.h'),
            ('dbase_widgets', 'dbase/table.cpp', '#include "platform/widgets/box.h"\n',
             'dbase/table.cpp:1: dbase may not include platform/widgets/box.h'),
        ]
        self.assert_each_fails(cases, {'core/schedule/task.h': '#pragma once\n'})

    def test_include_circle_fails(self):
        code, out = self.run_checker({
            'core/project/a.h': '#include "core/project/b.h"\n',
            'core/project/b.h': '#include "core/project/a.h"\n',
        })
        self.assertEqual(code, 1, out)
        self.assertIn('include circle: core/project/a -> core/project/b', out)

    def test_header_and_source_of_one_class_are_no_circle(self):
        code, out = self.run_checker({
            'core/project/a.h': '#pragma once\n',
            'core/project/a.cpp': '#include "core/project/a.h"\n',
        })
        self.assertEqual(code, 0, out)


    def test_widgets_message_boxes_and_pumping_in_a_model_fail(self):
        cases = [
            ('message_box', 'core/project/save.cpp', '#include "core/base/host.h"\n\nvoid f()\n{\n'
             '    ShowMessageBox("Saved", "Info", 0);\n}\n',
             'core/project/save.cpp:5: only windows may use ShowMessageBox'),
            ('message_box_adaptor', 'lists/tools/filter_model.cpp', 'int f() { return messageBox(nullptr, "a", "b", 0); }\n',
             'lists/tools/filter_model.cpp:1: only windows may use messageBox'),
            ('qmessagebox', 'core/logs/log.cpp', 'void f() { QMessageBox::warning(nullptr, "a", "b"); }\n',
             'core/logs/log.cpp:1: only windows may use QMessageBox'),
            ('qtwidgets_module', 'lists/import/records.h', '#pragma once\n#include <QtWidgets/QLabel>\n',
             'lists/import/records.h:2: only windows and widgets may include <QtWidgets/QLabel>'),
            ('widget_class_header', 'core/editor/model.cpp', '#include <QString>\n#include <QMessageBox>\n',
             'core/editor/model.cpp:2: only windows and widgets may include <QMessageBox>'),
            ('application', 'dbase/table.cpp', '#include <QApplication>\n',
             'dbase/table.cpp:1: only windows and widgets may include <QApplication>'),
            ('pumping', 'transport/net/dns.cpp', 'void f() { QCoreApplication::processEvents(); }\n',
             'transport/net/dns.cpp:1: only windows may use processEvents'),
            ('page_outside_windows', 'platform/code_page.cpp', '#include <QWidget>\n',
             'platform/code_page.cpp:1: only windows and widgets may include <QWidget>'),
        ]
        self.assert_each_fails(cases)

    def test_windows_and_widget_folders_may_use_widgets(self):
        widget_code = ('#include <QMessageBox>\n#include <QtWidgets/QLabel>\n'
                       'void f() { ShowMessageBox("a", "b", 0); QCoreApplication::processEvents(); }\n')
        for path in ['core/sending/sending_window.cpp', 'lists/tools/filter_dialog.h', 'core/editor/html_page.cpp',
                     'lists/import/import_wizard.cpp', 'core/logs/log_viewer.h', 'platform/widgets/message_box.cpp',
                     'controls/tree_list.cpp', 'core/project/attachments.cpp']:
            with self.subTest(path):
                code, out = self.run_checker({path: widget_code})
                self.assertEqual(code, 0, out)

    def test_comments_may_name_a_message_box(self):
        code, out = self.run_checker({'core/project/save.cpp': '// the window shows ShowMessageBox for us\n'})
        self.assertEqual(code, 0, out)


if __name__ == '__main__':
    unittest.main()
