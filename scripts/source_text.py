"""Reading C++ sources for the project's checks: the text with comments and
literals blanked, its lines kept, so that patterns match code alone and a
match's line is the line it stands on."""
import re

# A comment, a raw string, a string or a character literal (an apostrophe
# between two letters or digits is a digit separator, not a literal); an
# unclosed one runs to the end of its line (literals) or of the text. Each
# alternative opens with its first character (the look-behinds on a raw
# string's R and on an apostrophe's neighbours come after it), so that the
# search skips straight to the next '/', 'R', '"' or "'".
LITERAL = re.compile(
    r'//[^\n]*'
    r'|/\*[\s\S]*?(?:\*/|\Z)'
    r'|R(?<!\wR)"([^(]*)\([\s\S]*?(?:\)\1"|\Z)'
    r'|"(?:[^"\\\n]|\\[\s\S])*(?:["\n]|\Z)'
    r"|'(?:(?<![^\W_]')|(?![^\W_]))(?:[^'\\\n]|\\[\s\S])*(?:['\n]|\Z)")


def spaces(m):
    """The match's text as spaces, its line breaks kept."""
    text = m.group(0)
    if "\n" not in text:
        return " " * len(text)
    return "\n".join(" " * len(line) for line in text.split("\n"))


def blank(text):
    """The text with comments and literals replaced by spaces, lines kept."""
    return LITERAL.sub(spaces, text)
