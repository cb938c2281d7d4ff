"""Writing the program's shipped content libraries: one SQLite item store per
library, with a table "items" whose rows hold an item's attribute header (an
XML document with the root "header" and one element per field, in name
order), its data block and its preview, as the program's item store reads
them. Used by the make_*.py scripts.
"""
import os
import sqlite3


def header(fields):
    body = "".join("<%s>%s</%s>" % (name, fields[name], name) for name in sorted(fields))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<header>%s</header>\n' % body).encode("utf-8")


def write_store(path, rows):
    """Writes a new store at path from rows of (type, header, data, preview);
    data and preview may be None."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE items( item_index DECIMAL PRIMARY KEY, revision DECIMAL, type VARCHAR(16), "
               "header BLOB, data BLOB, preview BLOB );")
    for index, (kind, head, data, preview) in enumerate(rows):
        db.execute("INSERT INTO items VALUES (?, 1, ?, ?, ?, ?)", (index, kind, head, data, preview))
    db.commit()
    db.execute("VACUUM")
    db.close()
