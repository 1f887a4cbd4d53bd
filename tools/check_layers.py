#!/usr/bin/env python3
"""Checks that the modules stack one way.

Reads the module graph from CMakeLists.txt (the ivra_module lines) and
fails when
- a module links a module of its own layer or one above it,
- a source file includes a header of a module its module does not link
  (directly or through the modules it links),
- a test program's sources include a module its program does not link,
- anything in lib/ or kernel/ includes a header of host/,
- a page's data part reaches the element layer (lib/qexapp): a file under
  kernel/user/settings/pages/ whose name does not end in "_page" is a data
  part, and neither it nor any header of the tree it includes, however
  indirectly, may include a header of lib/qexapp or a page's view and
  actions part (a header named "*_page.h").
Run by the tests: python3 tools/check_layers.py <source folder>; with
--self-test it checks the data-part rule on small made-up trees.
"""
import os
import re
import sys

# Layers from the bottom up; a module links and includes only lower layers.
LAYERS = {
    'ivra_base': 0,
    'ivra_settingsman': 1, 'ivra_theme': 1, 'ivra_auth': 1,
    'ivra_qex_gfx': 2,
    'ivra_qex_text': 3, 'ivra_qex_gpu': 3,
    'ivra_qex_scene': 4,
    'ivra_wlib': 5,
    'ivra_qexapp': 6,
    'ivra_app': 7,
}

# Test folders of no module of their own and the module their program links
# (tests/CMakeLists.txt says the same).
TEST_MODULES = {'host': ['ivra_wlib', 'ivra_auth'], 'settings': ['ivra_app'],
                'qex/gpu': ['ivra_qex_gpu', 'ivra_qex_text']}

MODULE_RE = re.compile(r'^\s*ivra_module\(\s*(\w+)\s+(\S+)((?:\s+\w+)*)\s*\)', re.M)
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def modules(root):
    text = read(os.path.join(root, 'CMakeLists.txt'))
    # Joins continuation lines of one call.
    text = re.sub(r'\n[ \t]+(?=[\w)])', ' ', text)
    found = {}
    for name, folder, deps in MODULE_RE.findall(text):
        found[name] = (folder.rstrip('/'), deps.split())
    return found


def closure(graph, name):
    seen, todo = set(), [name]
    while todo:
        m = todo.pop()
        if m in seen:
            continue
        seen.add(m)
        todo.extend(graph[m][1])
    return seen


def owner(graph, include):
    """The module whose folder holds the header, or None."""
    best = None
    for name, (folder, _) in graph.items():
        if include.startswith(folder + '/') and (best is None or len(folder) > len(graph[best][0])):
            best = name
    return best


def sources(folder):
    for base, _, files in os.walk(folder):
        for f in sorted(files):
            if f.endswith(('.h', '.cpp', '.inc')):
                yield os.path.join(base, f)


def check_includes(root, graph, files, allowed, who, faults):
    for path in files:
        rel = os.path.relpath(path, root)
        for inc in INCLUDE_RE.findall(read(path)):
            m = owner(graph, inc)
            if m is not None and m not in allowed:
                faults.append(f'{rel}: {who} includes "{inc}" of {m}, which it does not link')


PAGES = 'kernel/user/settings/pages'
ELEMENT_LAYER = 'lib/qexapp/'


def is_page_data_part(rel):
    """A file of the pages' folder that is no page's view and actions part."""
    if not rel.startswith(PAGES + '/'):
        return False
    name = os.path.splitext(os.path.basename(rel))[0]
    return not name.endswith('_page')


def element_layer_path(rel, read, exists):
    """The chain of includes from the file to a header of the element layer
    or of a page's view part, or None. read(rel) gives a file's text, exists(rel) whether the tree has
    it; includes outside the tree (the standard library) are not followed."""
    seen = {rel}
    todo = [(rel, [rel])]
    while todo:
        path, chain = todo.pop()
        for inc in INCLUDE_RE.findall(read(path)):
            if inc.startswith(ELEMENT_LAYER) or inc.startswith(PAGES + '/') and inc.endswith('_page.h'):
                return chain + [inc]
            if inc in seen or not exists(inc):
                continue
            seen.add(inc)
            todo.append((inc, chain + [inc]))
    return None


def check_page_data(rels, read, exists, faults):
    for rel in sorted(rels):
        if not is_page_data_part(rel):
            continue
        chain = element_layer_path(rel, read, exists)
        if chain is not None:
            faults.append(f'{rel}: a page\'s data part reaches the element layer or a view part: {" -> ".join(chain)}')


def self_test():
    """The data-part rule on made-up trees: a fault where it must be one."""
    def run(files):
        faults = []
        check_page_data(files.keys(), lambda r: files[r], lambda r: r in files, faults)
        return faults
    P = PAGES + '/'
    cases = [
        ({P + 'power_page.cpp': '#include "lib/qexapp/builders.h"\n'}, 0),
        ({P + 'display/display_data.cpp': '#include "lib/qexapp/table.h"\n'}, 1),
        ({P + 'display/display_data.h': '#include "lib/base/types.h"\n#include <span>\n'}, 0),
        ({P + 'display/display_data.cpp': '#include "kernel/user/settings/pages/display/display_page.h"\n',
          P + 'display/display_page.h': '#include "kernel/user/settings/x.h"\n',
          'kernel/user/settings/x.h': '#include "lib/base/types.h"\n'}, 1),
        ({P + 'network/net_data.cpp': '#include "kernel/user/settings/shell.h"\n',
          'kernel/user/settings/shell.h': '#include "kernel/user/settings/deeper.h"\n',
          'kernel/user/settings/deeper.h': '#include "lib/qexapp/ui_tree.h"\n'}, 1),
        ({P + 'settings_store.cpp': '#include "lib/base/bus_client.h"\n'}, 0),
    ]
    bad = 0
    for files, want in cases:
        got = len(run(files))
        if got != want:
            print(f'self test: {sorted(files)} gave {got} faults, not {want}')
            bad += 1
    if bad:
        return 1
    print(f'check_layers self test: {len(cases)} cases')
    return 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == '--self-test':
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    graph = modules(root)
    faults = []
    for name in graph:
        if name not in LAYERS:
            faults.append(f'CMakeLists.txt: module {name} has no layer in tools/check_layers.py')
    for name in LAYERS:
        if name not in graph:
            faults.append(f'CMakeLists.txt: no module {name}')
    if faults:
        print('\n'.join(faults))
        return 1

    for name, (folder, deps) in graph.items():
        for d in deps:
            if d not in graph:
                faults.append(f'CMakeLists.txt: {name} links {d}, which is not a module')
            elif LAYERS[d] >= LAYERS[name]:
                faults.append(f'CMakeLists.txt: {name} links {d}, which is not below it')
    if faults:
        print('\n'.join(faults))
        return 1

    for name, (folder, _) in graph.items():
        files = [p for p in sources(os.path.join(root, folder))
                 if owner(graph, os.path.relpath(p, root)) == name]
        check_includes(root, graph, files, closure(graph, name), name, faults)

    for top in ('lib', 'kernel'):
        for path in sources(os.path.join(root, top)):
            for inc in INCLUDE_RE.findall(read(path)):
                if inc.startswith('host/'):
                    faults.append(f'{os.path.relpath(path, root)}: includes "{inc}" of the host layer')

    pages = os.path.join(root, PAGES)
    rels = [os.path.relpath(p, root) for p in sources(pages)]
    check_page_data(rels, lambda r: read(os.path.join(root, r)), lambda r: os.path.isfile(os.path.join(root, r)),
                    faults)

    # A test folder tests/<x> is the program test_<x>, linked against the
    # module of lib/<x> when there is one.
    tests = os.path.join(root, 'tests')
    for base, _, files in os.walk(tests):
        if not any(f.endswith('_test.cpp') for f in files):
            continue
        rel = os.path.relpath(base, tests)
        # Folders below settings link the program's module as settings does.
        linked = TEST_MODULES.get(rel.split('/')[0] if rel.startswith('settings/') else rel,
                                  ['ivra_' + rel.replace('/', '_')])
        allowed = set()
        for module in linked:
            allowed |= closure(graph, module if module in graph else 'ivra_base')
        paths = [os.path.join(base, f) for f in sorted(files) if f.endswith(('.h', '.cpp', '.inc'))]
        check_includes(root, graph, paths, allowed, 'test_' + rel.replace('/', '_'), faults)

    if faults:
        print('\n'.join(faults))
        return 1
    print(f'module layers: {len(graph)} modules, one way')
    return 0


if __name__ == '__main__':
    sys.exit(main())
