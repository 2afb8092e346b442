#!/usr/bin/env python3
"""Layer check: every #include "..." of the program's sources must point to a folder its own folder may use,
and no two modules may include each other in a circle. Only windows and widgets may include QtWidgets, open a
message box or pump events. Prints each breach as FILE:LINE and exits 1.

Usage: check_layers.py [ROOT]   (ROOT: the source tree, default the folder above this script)
"""
import os
import re
import sys

# Folder -> the folders it may include (besides itself). The most specific folder of a file holds.
CORE_BELOW = ['platform', 'platform/widgets', 'transport', 'controls']
CORE_ORDER = [
    ('core/base', []),
    ('core/settings', ['core/base']),
    ('core/language', ['core/base', 'core/settings']),
    ('core/dialogs', ['core/base', 'core/settings', 'core/language']),
    ('core/project', ['core/base', 'core/settings', 'core/language', 'core/dialogs']),
]
PROJECT_AND_BELOW = ['core/base', 'core/settings', 'core/language', 'core/dialogs', 'core/project']
SIDE_LAYERS = ['core/preferences', 'core/schedule', 'core/verify', 'core/logs']
UP_TO_SENDING = PROJECT_AND_BELOW + SIDE_LAYERS + ['core/sending']

ALLOWED = {
    'platform': [],
    'platform/widgets': ['platform'],
    'transport/net': ['platform'],
    'transport/mime': ['platform'],
    'transport/smtp': ['platform', 'transport/net', 'transport/mime'],
    'transport/pop3': ['platform', 'transport/net', 'transport/mime'],
    'dbase': ['platform'],
    'controls': ['platform', 'platform/widgets'],
    'app': None,      # anything
    'bench': None,
    'fuzz': None,
}
# lists/ in areas: common is shared by all; import, address_book and db_maker stand side by side; the list
# editor and its tools (tools) may open DB Maker. Every area may use core up to sending.
LISTS_BELOW = ['platform', 'platform/widgets', 'transport', 'dbase', 'controls'] + UP_TO_SENDING
LISTS_ORDER = [
    ('lists/common', []),
    ('lists/import', ['lists/common']),
    ('lists/address_book', ['lists/common']),
    ('lists/db_maker', ['lists/common']),
    ('lists/tools', ['lists/common', 'lists/db_maker']),
]
for folder, below in LISTS_ORDER:
    ALLOWED[folder] = LISTS_BELOW + below
for folder, below in CORE_ORDER:
    ALLOWED[folder] = CORE_BELOW + below
for folder in SIDE_LAYERS:
    ALLOWED[folder] = CORE_BELOW + PROJECT_AND_BELOW
ALLOWED['core/sending'] = CORE_BELOW + PROJECT_AND_BELOW + SIDE_LAYERS
ALLOWED['core/editor'] = CORE_BELOW + UP_TO_SENDING
ALLOWED['core/frame'] = CORE_BELOW + UP_TO_SENDING + ['core/editor']
# The web engine's module, loaded by the program on demand: it implements core/editor's engine interface and
# sees nothing else, and nothing of the program includes it.
ALLOWED['core/editor/html_engine'] = ['core/editor']

# Files that may include QtWidgets, open a message box and pump events: windows, dialogs, pages, views and
# delegates, known by the role their name ends in ("sending_window.cpp", "about_form.h", "log_viewer.h"), the
# folders of widgets and of what drives the windows whole, and the few files below, each with its reason.
# Names count in the folders of windows only: platform's "code_page.h" is no page.
WIDGET_FOLDERS = ['platform/widgets', 'controls', 'core/dialogs', 'app', 'bench']
WINDOW_FOLDERS = ['core', 'lists']
WIDGET_ROLES = re.compile(r'_(window|dialog|form|page|pane|view|viewer|delegate|wizard|editor|widgets)\.(h|cpp)$')
WIDGET_ALLOWED = {
    'core/base/window_host.h': "the windows' services: the MDI area, the active window's message box",
    'core/base/window_host.cpp': "the windows' services: the MDI area, the active window's message box",
    'core/base/widget_factory.h': 'makes the widgets every window is built of',
    'core/base/tool_commands.cpp': 'tells the window that asked for a missing tool that it is not there',
    'core/editor/list_loader.cpp': "the window's half of a list load: its progress bar, pumping, read error",
    'core/editor/edit_mask.cpp': "reads and drives the editor's text widgets for the edit menu",
    'core/editor/placeholder_drag.cpp': "starts drags from the editor's widgets",
    'core/language/language_file.cpp': 'applies a language file to the open windows by objectName',
    'core/language/language_properties.cpp': "maps language files' property names onto widget properties",
    'core/language/language_built_texts.cpp': 'keeps the texts a window was built with',
    'core/language/language_menu.cpp': "fills the main window's Language menu",
    'core/project/attachment_icons.cpp': "takes its fallback icon from the application's style",
    'core/project/attachments.h': "TAttachmentForm, the attachments dialog",
    'core/project/attachments.cpp': "TAttachmentForm, the attachments dialog",
    'lists/common/folder_entry_item.h': "an item of the save dialog's file list widget",
    'lists/common/folder_entry_item.cpp': "an item of the save dialog's file list widget",
    'lists/import/fixed_width_ruler.h': "the fixed-width grid's item delegate",
    'transport/net/timer_socket.cpp': "TStarSocket's sending waits for the socket to take more, events running",
    'fuzz/language_file_fuzz.cpp': 'applies language files to a real window, which needs a QApplication',
}
# QtWidgets' own class headers, and those of the modules built on it, by the names the sources use.
WIDGET_MODULES = ['QtWidgets', 'QtWebEngineWidgets', 'QtOpenGLWidgets', 'QtQuickWidgets']
QT_INCLUDE_FOLDERS = ['/usr/include/x86_64-linux-gnu/qt6', '/usr/include/aarch64-linux-gnu/qt6', '/usr/include/qt6']
COMMON_WIDGET_HEADERS = {
    'QAbstractButton', 'QAbstractItemView', 'QApplication', 'QCheckBox', 'QColorDialog', 'QComboBox', 'QDialog',
    'QFileDialog', 'QHeaderView', 'QLabel', 'QLineEdit', 'QMainWindow', 'QMenu', 'QMessageBox', 'QPushButton',
    'QStyle', 'QStyledItemDelegate', 'QTableView', 'QVBoxLayout', 'QWebEngineView', 'QWidget',
}
WIDGET_CALL = re.compile(r'\b(ShowMessageBox|QMessageBox|messageBox|processEvents)\b')

SOURCE = re.compile(r'\.(h|cpp)$')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')


def folder_of(path):
    """The most specific folder of the table that holds path, or None for files outside the table."""
    best = None
    for folder in ALLOWED:
        if path == folder or path.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def may_include(source_folder, target):
    allowed = ALLOWED[source_folder]
    if allowed is None:
        return True
    target_folder = folder_of(target)
    if target_folder is None:
        return not target.startswith('tests/')
    if target_folder == source_folder:
        return True
    # A folder of the table names itself only; any other name ("transport") names every folder below it.
    return any(target_folder == a or (a not in ALLOWED and target_folder.startswith(a + '/')) for a in allowed)


def sources(root):
    for top in sorted({folder.split('/')[0] for folder in ALLOWED}):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if SOURCE.search(name):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')


def includes(root, path):
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m and '/' in m.group(1):
                yield number, m.group(1)


def widget_headers():
    """Every class header of Qt's widget modules found on this system, plus the common ones."""
    names = set(COMMON_WIDGET_HEADERS)
    for base in QT_INCLUDE_FOLDERS:
        for widget_module in WIDGET_MODULES:
            folder = os.path.join(base, widget_module)
            if os.path.isdir(folder):
                names.update(name for name in os.listdir(folder) if name.startswith('Q') and '.' not in name)
    return names


def may_use_widgets(path):
    name = path.rsplit('/', 1)[-1]
    in_window_folder = any(path.startswith(folder + '/') for folder in WINDOW_FOLDERS)
    return (path in WIDGET_ALLOWED or (in_window_folder and WIDGET_ROLES.search(name) is not None)
            or any(path.startswith(folder + '/') for folder in WIDGET_FOLDERS))


def widget_breaches(root, path, headers):
    """Widget headers, message boxes and event pumping in a file that is no window (comments aside)."""
    found = []
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            code = line.split('//', 1)[0]
            m = SYSTEM_INCLUDE.match(code)
            if m:
                header = m.group(1)
                if header.split('/', 1)[0] in WIDGET_MODULES or header.rsplit('/', 1)[-1] in headers:
                    found.append(f'{path}:{number}: only windows and widgets may include <{header}>')
                continue
            call = WIDGET_CALL.search(code)
            if call:
                found.append(f'{path}:{number}: only windows may use {call.group(1)}')
    return found


# Classes split over two files that include each other: each group counts as one module.
ONE_MODULE = {
    'transport/smtp/smtp_relay_worker': 'transport/smtp/smtp_relay',   # the relay and the workers it runs
}


def module(path):
    """A class split over a header and its source is one module."""
    stem = SOURCE.sub('', path)
    return ONE_MODULE.get(stem, stem)


def circles(edges):
    """Strongly connected components with more than one module (Tarjan, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def check(root):
    breaches = []
    edges = {}
    headers = widget_headers()
    for path in sources(root):
        folder = folder_of(path)
        if folder is None:
            breaches.append(f'{path}: in no folder of the layer table')
            continue
        if not may_use_widgets(path):
            breaches.extend(widget_breaches(root, path, headers))
        for number, target in includes(root, path):
            if not os.path.exists(os.path.join(root, target)):
                continue   # a system or generated header
            if not may_include(folder, target):
                breaches.append(f'{path}:{number}: {folder} may not include {target}')
            if module(target) != module(path):
                edges.setdefault(module(path), set()).add(module(target))
    for component in circles(edges):
        breaches.append('include circle: ' + ' -> '.join(component))
    return breaches


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    breaches = check(root)
    for breach in breaches:
        print(breach)
    if breaches:
        print(f'layer check: {len(breaches)} breach(es)')
        return 1
    print('layer check: every include follows the layer order')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
