#!/usr/bin/env python3
"""Lays out the small sample and has an independent reader of compiled help
files (7-Zip) test every help file its databases hold: the city help, the
articles, the timetable and the TV programme, as a desktop viewer gets them.

Usage: check_help_files.py MAKE_SAMPLE FOLDER
"""
import pathlib
import shutil
import sqlite3
import subprocess
import sys
import tempfile


def help_files(folder):
    for db in sorted(pathlib.Path(folder).glob("*/*.db")):
        con = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
        tables = [r[0] for r in con.execute("SELECT name FROM sqlite_master WHERE type='table'")]
        for table in tables:
            columns = [r[1] for r in con.execute(f'PRAGMA table_info("{table}")')]
            for column in columns:
                for (value,) in con.execute(f'SELECT "{column}" FROM "{table}"'):
                    if isinstance(value, bytes) and value.startswith(b"ITSF"):
                        yield f"{db.parent.name}/{db.name} {table}.{column}", value
        con.close()


def main():
    make_sample, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    seven = shutil.which("7z")
    if not seven:
        print("7z is not installed")
        return 77
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run([make_sample, "--out", str(folder), "--size", "small", "--seed", "3"], check=True,
                   stdout=subprocess.DEVNULL)
    failed, count = [], 0
    with tempfile.TemporaryDirectory() as scratch:
        for where, data in help_files(folder):
            count += 1
            path = pathlib.Path(scratch) / f"{count}.chm"
            path.write_bytes(data)
            result = subprocess.run([seven, "t", str(path)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if result.returncode != 0 or "Everything is Ok" not in result.stdout:
                failed.append(f"{where}:\n{result.stdout}")
    print(f"{count} help files tested")
    if count == 0:
        print("the sample holds no help files")
        return 1
    for f in failed:
        print(f)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
