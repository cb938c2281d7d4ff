#!/usr/bin/env python3
"""Keeps the file table at the top of each area's README.md.

Each area folder under src/ (a folder with a README.md) starts its README with
a table of its files: the file, what it holds (the first sentence of the
file's first comment) and its entry point (the type or function that best
matches the file's name, else the first one it declares). A source file with
a header of the same name is listed under the header; one without is listed
alone. Files of a nested folder that is part of the same library are listed
with their folder.

  area-tables.py --update   rewrite the tables from the sources
  area-tables.py --check    fail when a table is not what --update writes
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, 'src')
HEAD = '| File | What it holds | Entry point |'


def purpose(path):
    text = []
    with open(path, errors='replace') as f:
        for line in f:
            s = line.strip()
            if s.startswith('//'):
                text.append(s[2:].strip())
            elif text or s:
                break
    t = ' '.join(text)
    m = re.match(r'(.+?[.;:])(\s|$)', t)
    s = m.group(1) if m else t
    return s.rstrip(';:').rstrip('.').replace('|', '\\|')


DECL_TYPE = re.compile(r'^(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+(?:\[\[\w+\]\]\s+)?(\w+)\b(?!\s*;)')
DECL_FUNC = re.compile(r'^(?!return\b|using\b|typedef\b|#|//|static_assert\b)[\w:<>,\s\*&\[\]]*?[\s\*&](\w+)\s*\(')


NOT_NAMES = {'if', 'for', 'while', 'switch', 'operator', 'sizeof', 'decltype', 'bool', 'void', 'int',
             'char', 'short', 'long', 'float', 'double', 'unsigned', 'signed', 'const', 'auto',
             'alignas', 'noexcept', 'return'}


def entry(path):
    found = []
    with open(path, errors='replace') as f:
        # A type's line names class or struct, a function's opens its
        # parameters: the others are not matched at all.
        for n, line in enumerate(f):
            m = DECL_TYPE.match(line) if 'class' in line or 'struct' in line else None
            if m and not line.rstrip().endswith(';'):
                found.append((0, n, m.group(1)))
                continue
            m = DECL_FUNC.match(line) if '(' in line else None
            if m and m.group(1) not in NOT_NAMES:
                found.append((1, n, m.group(1)))
    if not found:
        return ''
    stem = os.path.basename(path).rsplit('.', 1)[0].replace('_', '').lower()

    def score(c):
        name = c[2].lower().replace('_', '')
        if name == stem or any(name == p + stem for p in ('i', 'c', 't')):
            return 0
        if stem in name or name in stem:
            return 1
        return 2
    best = min(found, key=lambda c: (score(c), c[0], c[1]))
    return '`' + best[2] + '`'


def library_dirs(area):
    """The area's own folder and its nested folders that have no README."""
    dirs = []
    for base, subdirs, _ in os.walk(area):
        subdirs[:] = sorted(d for d in subdirs
                            if not os.path.exists(os.path.join(base, d, 'README.md')))
        dirs.append(base)
    return dirs


def table(area):
    rows = [HEAD, '|---|---|---|']
    for d in library_dirs(area):
        files = sorted(f for f in os.listdir(d) if f.endswith(('.h', '.cpp', '.c')))
        heads = {f[:-2] for f in files if f.endswith('.h')}
        rel = os.path.relpath(d, area)
        for f in files:
            stem = f.rsplit('.', 1)[0]
            if f.endswith(('.cpp', '.c')) and stem in heads:
                continue
            path = os.path.join(d, f)
            name = f if rel == '.' else rel + '/' + f
            ent = entry(path) if f.endswith('.h') else ''
            rows.append(f'| `{name}` | {purpose(path)} | {ent} |')
    return rows


def with_table(readme, rows):
    lines = readme.split('\n')
    start = next((i for i, l in enumerate(lines) if l.startswith(HEAD)), None)
    if start is None:
        # After the title line and the blank line below it.
        at = 1
        while at < len(lines) and lines[at].strip() == '':
            at += 1
        return '\n'.join(lines[:1] + [''] + rows + [''] + lines[at:])
    end = start
    while end < len(lines) and lines[end].startswith('|'):
        end += 1
    return '\n'.join(lines[:start] + rows + lines[end:])


def areas():
    for base, subdirs, files in os.walk(SRC):
        subdirs.sort()
        if 'README.md' in files and base != SRC:
            yield base


def main():
    ap = argparse.ArgumentParser()
    g = ap.add_mutually_exclusive_group(required=True)
    g.add_argument('--update', action='store_true')
    g.add_argument('--check', action='store_true')
    args = ap.parse_args()
    stale = []
    for area in areas():
        path = os.path.join(area, 'README.md')
        with open(path) as f:
            old = f.read()
        new = with_table(old, table(area))
        if new != old:
            if args.update:
                with open(path, 'w') as f:
                    f.write(new)
            stale.append(os.path.relpath(path, ROOT))
    if args.check and stale:
        print('These folders\' file tables are out of date:', *stale, sep='\n  ')
        print('Refresh them with: python3 scripts/area-tables.py --update')
        return 1
    for s in stale:
        print('updated', s)
    return 0


if __name__ == '__main__':
    sys.exit(main())
