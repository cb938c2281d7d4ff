"""Reading C++ sources for the project's checks: the text with comments and
literals blanked, its lines kept, so that patterns match code alone and a
match's line is the line it stands on."""
import re

# A comment, a raw string, a string or a character literal (an apostrophe
# between two letters or digits is a digit separator, not a literal); an
# unclosed one runs to the end of its line (literals) or of the text.
LITERAL = re.compile(
    r'//[^\n]*'
    r'|/\*[\s\S]*?(?:\*/|\Z)'
    r'|(?<!\w)R"([^(]*)\([\s\S]*?(?:\)\1"|\Z)'
    r'|"(?:[^"\\\n]|\\[\s\S])*(?:["\n]|\Z)'
    r"|(?:(?<![^\W_])'|'(?![^\W_]))(?:[^'\\\n]|\\[\s\S])*(?:['\n]|\Z)")
NOT_NEWLINE = re.compile(r'[^\n]+')


def blank(text):
    """The text with comments and literals replaced by spaces, lines kept."""
    return LITERAL.sub(lambda m: NOT_NEWLINE.sub(lambda r: ' ' * len(r.group(0)), m.group(0)), text)
