#!/usr/bin/env python3
"""Checks that each library's sources define things only in the library's own
namespace under Zantiq::Orvella (docs/layout.md): a block that opens another
library's namespace may only declare names of it (forward declarations,
explicit instantiations). Zantiq::Orvella::Framework belongs to the platform
layer alone (no other library opens it, not even to declare), and the brush
definition never opens the brush engine's namespace. The definitions that
other libraries still make in a namespace not theirs are listed in KNOWN
with the reason; a new one fails.

  check-namespaces.py [--src DIR]    prints each block out of place, exits 1
"""
import argparse, os, re, sys

from source_text import blank

# Libraries whose namespace is not their folder's name.
OWN = {'app_qt': {'App'}, 'document_qt': {'Document'}, 'plugins/host': {'Plugins'},
       'plugins/builtin': {'Plugins'}}
# Namespaces of several libraries, and those that open them.
SHARED = {'HintsPanel': {'content', 'remote'}, 'Framework': {'platform'}}
# Namespaces no library but their owners opens, even to declare a name.
CLOSED = {'Framework'}
# Libraries that never open a namespace, even to declare a name in it.
NEVER = {('brushdef', 'Brush')}
# Definitions made today in another library's namespace, and why.
KNOWN = {
    ('app', 'Utility'): "the shell's desktop services (Utility::CocoaKitchenSink), where the older layer calls them",
    ('autopaint', 'Effects'): 'underpainting and the colour schemes are declared among the effects',
    ('canvasedit', 'Tools'): 'the crop tool is declared among the tools',
    ('content', 'DataBinding'): "the library collections' display modes (DataBinding::LibraryDisplayMode)",
    ('databinding', 'Layers'): 'the layer change reports the layers panel reads',
    ('databinding', 'Platform'): 'the token rule of data-source declarations (Platform::Tokenizer)',
    ('masks', 'Tools'): 'the magic wand is declared among the tools',
    ('platform', 'DataBinding'): "the data binding's events, sources and value types, declared by the platform layer",
    ('prefs', 'DataBinding'): "the preference dialogs' attribute binding",
    ('script', 'Content'): "the script library's type, named beside the content types it is made of",
    ('selection', 'Tools'): 'the fill tool is declared among the tools',
    ('workspace', 'Commands'): "the custom palettes' command classes",
}


# A brace, or a namespace's opening (inline or not): a search for
# \b(?:inline\s+)?namespace\s+(NAME)?\s*\{|[{}] with each alternative opening
# with its own character, so that it skips straight to the next one; the \b
# is tested on each namespace found (blocks).
OPENING = re.compile(r'\{|\}|inline\s+namespace\s+((?:\w+\s*::\s*)*\w+)?\s*\{'
                     r'|namespace\s+((?:\w+\s*::\s*)*\w+)?\s*\{')
WORD_CHAR = re.compile(r'\w')


def blocks(code):
    """(namespace path, position of '{', position of '}', parent) of each block."""
    found, stack = [], []
    at = 0
    while at is not None:
        matches, at = OPENING.finditer(code, at), None
        for m in matches:
            tok = m.group()
            if tok == '}':
                if stack:
                    b = stack.pop()
                    if b is not None:
                        b[2] = m.start()
                continue
            if tok == '{':
                stack.append(None)
                continue
            if m.start() and WORD_CHAR.match(code, m.start() - 1):
                # Inside a word: no namespace, the search goes on from the
                # next character.
                at = m.start() + 1
                break
            if stack and stack[-1] is None:
                stack.append(None)
                continue
            parent = next((b for b in reversed(stack) if b is not None), None)
            name = re.sub(r'\s+', '', (m.group(1) or m.group(2)) or '(anonymous)')
            path = parent[0] + '::' + name if parent else name
            b = [path, m.end() - 1, len(code), parent]
            found.append(b)
            stack.append(b)
    return found


DECLARATION = re.compile(
    r'^(?:template\s*<[^;{]*>\s*)?(?:class|struct|union)\s+\w+$'          # forward declaration
    r'|^enum\s+(?:class|struct)?\s*\w+\s*:\s*[\w:\s]+$'                   # opaque enum
    r'|^(?:extern\s+)?template\s+(?:class|struct)\s+[\w:<>,\s*&]+$'       # explicit instantiation
    r'|^extern\s+[\w:<>,\s*&]+$')                                          # a variable defined elsewhere


def declares_only(code, b, all_blocks):
    if any(c[3] is b for c in all_blocks):
        return False
    body = code[b[1] + 1:b[2]]
    if '{' in body:
        return False
    stmts = [' '.join(s.split()) for s in body.split(';')]
    return all(DECLARATION.match(s) for s in stmts if s)


def library_of(rel):
    parts = rel.split('/')
    if len(parts) < 2:
        return None
    return '/'.join(parts[:2]) if parts[0] == 'plugins' else parts[0]


def own_namespaces(lib):
    if lib in OWN:
        return OWN[lib]
    return {lib.replace('_', '')}   # compared without case: rip -> RIP


def check(src):
    problems, needed = [], set()
    for folder, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith(('.h', '.hpp', '.cpp', '.cc', '.inc', '.mm')):
                continue
            path = os.path.join(folder, f)
            rel = os.path.relpath(path, src).replace(os.sep, '/')
            lib = library_of(rel)
            if lib is None:
                continue
            with open(path, encoding='utf-8', errors='replace') as fh:
                code = blank(fh.read())
            found = blocks(code)
            for b in found:
                parts = b[0].split('::')
                if parts[:2] != ['Zantiq', 'Orvella'] or len(parts) < 3:
                    continue
                if b[3] is not None and b[3][0].split('::')[:3] == parts[:3]:
                    continue   # nested in a block of the same namespace
                ns = parts[2]
                if ns.lower() in {o.lower() for o in own_namespaces(lib)}:
                    continue
                line = code.count('\n', 0, b[1]) + 1
                where = '%s:%d: %s opens Zantiq::Orvella::%s' % (rel, line, lib, ns)
                if ns in SHARED:
                    if lib in SHARED[ns]:
                        continue
                    if ns in CLOSED:
                        problems.append(where + ', which only %s opens' % ' and '.join(sorted(SHARED[ns])))
                        continue
                if (lib, ns) in NEVER:
                    problems.append(where + ', which it never opens')
                    continue
                if declares_only(code, b, found):
                    continue
                if (lib, ns) in KNOWN:
                    needed.add((lib, ns))
                    continue
                problems.append(where + ' and defines names in it; a library defines its names in its own '
                                'namespace (or is listed in KNOWN with the reason)')
    return problems, set(KNOWN) - needed


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--src', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src'))
    args = ap.parse_args()
    problems, unused = check(args.src)
    for p in sorted(problems):
        print(p)
    for lib, ns in sorted(unused):
        print('note: %s no longer defines names in Zantiq::Orvella::%s: its KNOWN entry can go' % (lib, ns))
    if problems:
        print('%d block(s) out of their library\'s namespace' % len(problems))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
