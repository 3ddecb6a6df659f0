#!/usr/bin/env python3
"""Packs the DOS release: dos/make_release.py ZIP NEWS FILE...

Each FILE goes into ZIP under its 8.3 name in capitals (LICENSE as
LICENSE.TXT); a .TXT file is made DOS text (CR LF line ends) and refused
unless it is plain ASCII with no tab and every line under 80 columns, so
that it reads whole on an 80-column screen. Every entry is dated at the
release's date, from NEWS's first line ("skewadj 1.0 (2026-12-21)"), and
stored without compression, so that the same files give the same bytes on
any machine, and any unzip program, however old, unpacks them.
"""
import os
import re
import sys
import zipfile

DOS_ATTRIBUTE_ARCHIVE = 0x20
COLUMNS = 80


def release_date(news_path):
    with open(news_path, encoding="ascii") as news:
        first = news.readline()
    found = re.match(r"skewadj \S+ \((\d{4})-(\d{2})-(\d{2})\)", first)
    if not found:
        sys.exit(f"{news_path}: the first line names no release date: {first.strip()!r}")
    return tuple(int(part) for part in found.groups()) + (0, 0, 0)


def dos_name(path):
    base = os.path.basename(path).upper()
    if "." not in base:
        base += ".TXT"
    stem, _, extension = base.partition(".")
    if not re.fullmatch(r"[A-Z0-9_-]{1,8}", stem) or not re.fullmatch(r"[A-Z0-9_-]{1,3}", extension):
        sys.exit(f"{path}: {base} is not an 8.3 name")
    return base


def dos_text(path):
    with open(path, "rb") as source:
        data = source.read()
    text = data.replace(b"\r\n", b"\n")
    for number, line in enumerate(text.split(b"\n"), start=1):
        if any(byte < 0x20 or byte > 0x7E for byte in line):
            sys.exit(f"{path}:{number}: not plain printable ASCII")
        if len(line) >= COLUMNS:
            sys.exit(f"{path}:{number}: {len(line)} columns, more than {COLUMNS - 1}")
    if not text.endswith(b"\n"):
        text += b"\n"
    return text.replace(b"\n", b"\r\n")


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: make_release.py ZIP NEWS FILE...")
    output, news, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    date = release_date(news)
    entries = []
    for path in files:
        name = dos_name(path)
        entry = zipfile.ZipInfo(name, date)
        entry.create_system = 0
        entry.external_attr = DOS_ATTRIBUTE_ARCHIVE
        if name.endswith(".TXT"):
            entry.internal_attr = 1
            data = dos_text(path)
        else:
            with open(path, "rb") as program:
                data = program.read()
        entries.append((entry, data))
    partial = output + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_STORED) as archive:
        for entry, data in entries:
            archive.writestr(entry, data)
    os.replace(partial, output)


main()
