#!/usr/bin/env python3
"""Packs files into a zip archive that depends on their names, bytes and modes only.

  tools/pack_zip.py ARCHIVE LIST     LIST names one file a line, relative to the current
                                     folder; they are stored in that order

Every entry has the same time (2026-01-01 00:00) and no extra fields, so packing the same
files again gives the same bytes.
"""
import os
import sys
import zipfile


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    archive, listing = argv[1], argv[2]
    with open(listing, encoding="utf-8") as f:
        names = [line.rstrip("\n") for line in f if line.strip()]
    with zipfile.ZipFile(archive, "w") as z:
        for name in names:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so the mode below is read
            info.external_attr = (os.stat(name).st_mode & 0o777 | 0o100000) << 16
            with open(name, "rb") as data:
                z.writestr(info, data.read(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
