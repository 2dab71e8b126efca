#!/usr/bin/env python3
"""Writes an archive whose entries try to reach outside the folder it is
unpacked into, for the tests of everything that unpacks.

usage: hostile_archive.py AIM KIND:OUT [KIND:OUT ...]

AIM   where the hostile entries point
KIND  dot-dot         "../escaped.txt" and "sub/../../escaped-deep.txt"
      absolute        AIM + "/escaped.txt" (AIM an absolute folder)
      backslash       the dot-dot names with backslashes between their parts
      link-then-file  a symbolic link "link" to AIM, then a file "link/escaped.txt"
      hard-link       a hard link "stolen" to AIM (tar only)
      drive           "C:escaped.txt", a drive letter and colon
      dot-part        "sub/./escaped.txt", a single-dot part
      empty-part      "sub//escaped.txt", an empty part
      link-then-same  a symbolic link "link" to AIM, then a file named "link"
      fifo            a FIFO "pipe" (zip only)
      every-dot-dot   "../ok.txt" and "../sub/escaped.txt": every entry in ".."
      every-absolute  AIM + "/ok.txt" and AIM + "/sub/escaped.txt": every entry absolute
OUT   the archive to write; a zip when it ends in .zip, else a tar

Every archive but the every- kinds begins with the harmless file "ok.txt".
"""
import io
import stat
import sys
import tarfile
import warnings
import zipfile

OK = ("ok.txt", b"ok\n")
ESCAPED = b"escaped\n"


def entries(kind, aim):
    """(name, kind, data or link target) in archive order."""
    if kind == "dot-dot":
        return [("../escaped.txt", "file", ESCAPED), ("sub/../../escaped-deep.txt", "file", ESCAPED)]
    if kind == "absolute":
        return [(aim.rstrip("/") + "/escaped.txt", "file", ESCAPED)]
    if kind == "backslash":
        return [("..\\escaped.txt", "file", ESCAPED), ("sub\\..\\..\\escaped-deep.txt", "file", ESCAPED)]
    if kind == "link-then-file":
        return [("link", "symlink", aim), ("link/escaped.txt", "file", ESCAPED)]
    if kind == "hard-link":
        return [("stolen", "hardlink", aim)]
    if kind == "drive":
        return [("C:escaped.txt", "file", ESCAPED)]
    if kind == "dot-part":
        return [("sub/./escaped.txt", "file", ESCAPED)]
    if kind == "empty-part":
        return [("sub//escaped.txt", "file", ESCAPED)]
    if kind == "link-then-same":
        return [("link", "symlink", aim), ("link", "file", ESCAPED)]
    if kind == "fifo":
        return [("pipe", "fifo", b"")]
    if kind == "every-dot-dot":
        return [("../" + OK[0], "file", OK[1]), ("../sub/escaped.txt", "file", ESCAPED)]
    if kind == "every-absolute":
        top = aim.rstrip("/")
        return [(top + "/" + OK[0], "file", OK[1]), (top + "/sub/escaped.txt", "file", ESCAPED)]
    raise SystemExit("unknown kind " + kind)


def write_zip(out, items):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # a repeated name is the point of some kinds
        write_zip_entries(out, items)


def write_zip_entries(out, items):
    with zipfile.ZipFile(out, "w") as archive:
        for name, what, data in items:
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            if what == "file":
                info.external_attr = (stat.S_IFREG | 0o644) << 16
                archive.writestr(info, data)
            elif what == "symlink":
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                archive.writestr(info, data.encode())
            elif what == "fifo":
                info.external_attr = (stat.S_IFIFO | 0o644) << 16
                archive.writestr(info, b"")
            else:
                raise SystemExit("a zip cannot hold a " + what)


def write_tar(out, items):
    with tarfile.open(out, "w", format=tarfile.PAX_FORMAT) as archive:
        for name, what, data in items:
            info = tarfile.TarInfo(name)
            if what == "file":
                info.size = len(data)
                archive.addfile(info, io.BytesIO(data))
                continue
            info.type = tarfile.SYMTYPE if what == "symlink" else tarfile.LNKTYPE
            info.linkname = data
            archive.addfile(info)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    aim = sys.argv[1]
    for wanted in sys.argv[2:]:
        kind, _, out = wanted.partition(":")
        items = entries(kind, aim)
        if not kind.startswith("every-"):
            items = [(OK[0], "file", OK[1])] + items
        if out.endswith(".zip"):
            write_zip(out, items)
        else:
            write_tar(out, items)


if __name__ == "__main__":
    main()
