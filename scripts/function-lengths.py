#!/usr/bin/env python3
"""Lists the lengths of the functions defined in C++ source files.

A function's length is the count of lines from the first line of its
definition (its template line, if any) to the line of its closing brace.
A lambda or a local class is part of the function it is written in; the
member functions of a class are counted each on its own. The sources are
read with their comments, strings and preprocessor lines blanked out, and
their braces matched; of an #if whose branches leave braces open only the
first branch is read.

  function-lengths.py FILE_OR_FOLDER...            every function, longest first
  function-lengths.py --over N FILE_OR_FOLDER...   those over N lines only
  function-lengths.py --check N FILE_OR_FOLDER...  fail when any is over N lines
"""
import argparse
import os
import re
import sys

SOURCE_ENDINGS = ('.cpp', '.cc', '.h', '.hpp')


DIRECTIVE = re.compile(r'\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b')


def net_braces(lines):
    """Opening minus closing braces of the lines, outside comments and strings
    (roughly: enough to tell alternatives that open a brace)."""
    text = re.sub(r'//[^\n]*|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', '', '\n'.join(lines))
    return text.count('{') - text.count('}')


def balanced_branches(lines):
    """The lines with the conditionals resolved for counting (line breaks
    kept): every branch is read where each closes the braces it opens, only
    the first otherwise, so alternatives that each open a brace do not
    unbalance the count."""
    out = []
    i = 0
    while i < len(lines):
        d = DIRECTIVE.match(lines[i])
        if not d or d.group(1) not in ('if', 'ifdef', 'ifndef'):
            out.append(lines[i])
            i += 1
            continue
        # The branches of this conditional, each its directive line and body.
        branches, depth, j = [[lines[i]]], 0, i + 1
        while j < len(lines):
            e = DIRECTIVE.match(lines[j])
            kind = e.group(1) if e else None
            if kind in ('if', 'ifdef', 'ifndef'):
                depth += 1
            elif kind == 'endif' and depth > 0:
                depth -= 1
            elif kind == 'endif':
                break
            elif kind in ('elif', 'else') and depth == 0:
                branches.append([lines[j]])
                j += 1
                continue
            branches[-1].append(lines[j])
            j += 1
        bodies = [[b[0]] + balanced_branches(b[1:]) for b in branches]
        keep_all = all(net_braces(b[1:]) == 0 for b in bodies)
        for n, body in enumerate(bodies):
            out.extend(body if keep_all or n == 0 else [''] * len(body))
        if j < len(lines):
            out.append(lines[j])
        i = j + 1
    return out


def first_branches(text):
    return '\n'.join(balanced_branches(text.split('\n')))


# A character that may open a line, a comment or a literal.
MAY_OPEN = re.compile(r'[\n/R"\']')


def blanked(text):
    """The text with comments, string and character literals and preprocessor
    lines replaced by spaces, line breaks kept."""
    text = first_branches(text)
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in ' \t':
            out.append(c)
            i += 1
            continue
        if line_start and c == '#':
            # A preprocessor line, with its continuations.
            while True:
                end = text.find('\n', i)
                end = n if end < 0 else end
                if end < n and end > i and text[end - 1] == '\\':
                    out.append(' ' * (end - i) + '\n')
                    i = end + 1
                    continue
                out.append(' ' * (end - i))
                i = end
                break
            continue
        line_start = False
        if c == '\n':
            out.append(c)
            line_start = True
            i += 1
        elif text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            out.append(' ' * (end - i))
            i = end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(')' + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:end]))
            i = end
        elif c in '"\'':
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(' ')
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(c + ' ' * (j - i - 2) + c if j - i >= 2 else ' ' * (j - i))
            i = j
        else:
            # This character and those up to the next that may open
            # something are code.
            m = MAY_OPEN.search(text, i + 1)
            end = m.start() if m else n
            out.append(text[i:end])
            i = end
    return ''.join(out)


NAME_BEFORE_PARAMETERS = re.compile(r'((?:[A-Za-z_]\w*\s*::\s*)*~?[A-Za-z_]\w*|operator\s*(?:\(\)|[^\s(]+))\s*$')
NOT_FUNCTIONS = {'if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof', 'decltype', 'alignas', 'static_assert'}


def function_name(header):
    """The name of the function whose definition starts with `header` (the
    text from the previous statement to its body's brace), or None when the
    brace opens no function body."""
    h = header.strip()
    if not h or h.endswith('=') or h.endswith(',') or h.endswith('(') or re.search(r'=\s*$', h):
        return None
    if re.match(r'^(?:inline\s+)?namespace\b', h) or re.match(r'^extern\s+"', h):
        return None
    # The parameter list: the first parenthesis at depth 0 that follows a name.
    depth = 0
    for i, c in enumerate(h):
        if c == '(':
            if depth == 0:
                m = NAME_BEFORE_PARAMETERS.search(h[:i])
                if m:
                    name = re.sub(r'\s+', '', m.group(1))
                    base = name.split('::')[-1]
                    if base in NOT_FUNCTIONS:
                        return None
                    # What comes before the name must not make it an
                    # expression or a declaration of data.
                    before = h[:m.start()]
                    if re.search(r'(=|\breturn)\s*$', before):
                        return None
                    rest = h[i:]
                    if not re.search(r'\)', rest):
                        return None
                    return name
            depth += 1
        elif c == ')':
            depth -= 1
        elif c in '<>' or c == '[':
            continue
    return None


def is_type_header(header):
    h = header.strip()
    h = re.sub(r'^template\s*<.*?>\s*', '', h, flags=re.S)
    return re.match(r'^(?:(?:typedef|static|constexpr|inline|const)\s+)*(?:class|struct|union|enum(?:\s+class|\s+struct)?)\b', h) is not None \
        and '(' not in re.sub(r'\[\[.*?\]\]|alignas\s*\(.*?\)|__attribute__\s*\(\(.*?\)\)', '', h.split(':')[0])


def functions(path):
    """(name, first line, last line) of each function defined in the file."""
    with open(path, errors='replace') as f:
        text = blanked(f.read())
    found = []
    n = len(text)
    line = 1
    # Scope stack: 'ns' (namespace or extern block), 'type' (class body),
    # 'skip' (a brace of data at namespace or class scope).
    stack = []
    header_start = 0  # where the text since the last boundary starts
    i = 0
    while i < n:
        c = text[i]
        if c == '\n':
            line += 1
        elif c == ';' or c == '}':
            if c == '}' and stack:
                stack.pop()
            header_start = i + 1
        elif c == ':' and text.startswith('::', i):
            i += 2
            continue
        elif c == ':' and re.search(r'\b(public|private|protected)\s*$', text[header_start:i]):
            header_start = i + 1
        elif c == '{':
            header = text[header_start:i]
            name = function_name(header) if not is_type_header(header) else None
            if name is not None:
                # The body: matched to its closing brace, lambdas and all. An
                # initialiser list's braces (m{a}, n{b} {) belong to the header.
                first = header_start + (len(header) - len(header.lstrip()))
                start_line = text.count('\n', 0, first) + 1
                j, depth = i, 0
                body_line = line
                while j < n:
                    ch = text[j]
                    if ch == '{':
                        depth += 1
                    elif ch == '}':
                        depth -= 1
                        if depth == 0:
                            break
                    elif ch == '\n':
                        body_line += 1
                    j += 1
                after = text[j + 1:j + 200].lstrip()
                if re.search(r'\)\s*:', header) and after[:1] in (',', '{'):
                    # A member's braced initialiser: still the header.
                    line = body_line
                    i = j + 1
                    continue
                found.append((name, start_line, body_line))
                line = body_line
                header_start = j + 1
                i = j + 1
                continue
            if re.match(r'^\s*(?:inline\s+)?namespace\b', header) or re.match(r'^\s*extern\s+"', header):
                stack.append('ns')
            elif is_type_header(header):
                stack.append('type')
            else:
                # Data (an initialiser) at namespace or class scope: skipped.
                j, depth = i, 0
                while j < n:
                    if text[j] == '{':
                        depth += 1
                    elif text[j] == '}':
                        depth -= 1
                        if depth == 0:
                            break
                    elif text[j] == '\n':
                        line += 1
                    j += 1
                i = j + 1
                continue
            header_start = i + 1
        i += 1
    return found


def sources(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, _, files in os.walk(p):
                for f in sorted(files):
                    if f.endswith(SOURCE_ENDINGS):
                        yield os.path.join(root, f)
        else:
            yield p


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--over', type=int, default=0, help='list only the functions longer than this')
    ap.add_argument('--check', type=int, default=None, help='fail when a function is longer than this')
    ap.add_argument('paths', nargs='+')
    args = ap.parse_args()
    limit = args.check if args.check is not None else args.over
    rows = []
    total = 0
    for path in sources(args.paths):
        for name, first, last in functions(path):
            total += 1
            rows.append((last - first + 1, path, first, name))
    rows.sort(key=lambda r: (-r[0], r[1], r[2]))
    over = [r for r in rows if r[0] > limit]
    for length, path, first, name in over:
        print(f'{length:5d}  {os.path.relpath(path)}:{first}  {name}')
    longest = rows[0] if rows else (0, '-', 0, '-')
    print(f'{total} functions, {len([r for r in rows if r[0] > limit])} over {limit} lines; '
          f'the longest {longest[0]} lines ({longest[3]})', file=sys.stderr)
    if args.check is not None and over:
        print(f'function-lengths.py: {len(over)} function(s) over {args.check} lines; split them into named steps',
              file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
