#!/usr/bin/env python3
"""Checks that the modules stack one way.

Reads the module graph from CMakeLists.txt (the ivra_module lines) and
fails when
- a module links a module of its own layer or one above it,
- a source file includes a header of a module its module does not link
  (directly or through the modules it links),
- a test program's sources include a module its program does not link,
- anything in lib/ or kernel/ includes a header of host/.
Run by the tests: python3 tools/check_layers.py <source folder>.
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


def main():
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
