#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Archives whose bytes depend only on what they hold: entries in a fixed (sorted) order, one
fixed time (SOURCE_DATE_EPOCH), fixed permissions, no owner names and no extra fields.

    archive.py zip OUT.zip FOLDER EPOCH
        every file below FOLDER, named by its path from FOLDER ('/' separated), deflated;
    archive.py tar OUT.tar.xz BASE.tar PREFIX EPOCH FILE...
        the tar BASE.tar (git archive of the source) with FILEs added under PREFIX, xz-compressed.
"""
import io
import lzma
import os
import sys
import tarfile
import time
import zipfile

# The earliest time a zip entry can carry (MS-DOS dates start in 1980).
ZIP_EPOCH_MIN = 315532800


def Files(folder):
    found = []
    for here, dirs, names in os.walk(folder):
        dirs.sort()
        for name in names:
            full = os.path.join(here, name)
            found.append((os.path.relpath(full, folder).replace(os.sep, "/"), full))
    return sorted(found)


def WriteZip(out, folder, epoch):
    stamp = time.gmtime(max(epoch, ZIP_EPOCH_MIN))[:6]
    with zipfile.ZipFile(out, "w") as archive:
        for name, full in Files(folder):
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 3  # Unix, so that the permissions below are what is read
            entry.external_attr = (0o100644 << 16)
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(full, "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)


def Normalised(member, epoch):
    member.mtime = epoch
    member.uid = member.gid = 0
    member.uname = member.gname = ""
    member.mode = 0o755 if member.isdir() or member.mode & 0o111 else 0o644
    return member


def WriteTar(out, base, prefix, epoch, extra):
    buffer = io.BytesIO()
    with tarfile.open(base, "r") as source, \
            tarfile.open(fileobj=buffer, mode="w", format=tarfile.PAX_FORMAT) as target:
        for member in source.getmembers():
            data = source.extractfile(member) if member.isfile() else None
            target.addfile(Normalised(member, epoch), data)
        for path in sorted(extra, key=os.path.basename):
            member = target.gettarinfo(path, prefix.rstrip("/") + "/" + os.path.basename(path))
            with open(path, "rb") as data:
                target.addfile(Normalised(member, epoch), data)
    with open(out, "wb") as target:
        target.write(lzma.compress(buffer.getvalue(), preset=6))


def main(argv):
    if len(argv) == 5 and argv[1] == "zip":
        WriteZip(argv[2], argv[3], int(argv[4]))
    elif len(argv) >= 6 and argv[1] == "tar":
        WriteTar(argv[2], argv[3], argv[4], int(argv[5]), argv[6:])
    else:
        sys.stderr.write(__doc__)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
