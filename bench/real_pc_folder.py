#!/usr/bin/env python3
"""Fills a prefix's Windows folder so that it is shaped like a 64-bit Windows
10/11 PC, from a fixed seed, and writes the three lists scan 1 is timed with.

  real_pc_folder.py WINDOWS DATA REFLIST_TOOL

WINDOWS is the prefix's drive_c/windows. Generated: 4,500 files directly in
system32, 2,500 in syswow64 and 120 in the Windows folder, their lengths
log-normal (median 108 KB, largest 26 MB), about 85 % of them with a watched
ending and about 4 % of the endings in capitals. 50 of the candidates are
listed: copies go to DATA/listed/<folder>/ so that they can be put back.

Three lists, each in DATA/<name>/ as reflist.dll (scrambled by REFLIST_TOOL),
signatures.hdb (the same entries for clamscan) and hashed.lst (the Unix paths
of the candidates the program hashes with it: those whose length is listed):
  a  the 50 lengths and the 50 digests
  b  32,767 lengths drawn from the same distribution, the 50 among them, and
     32,767 digests, the 50 among them
  c  every candidate's length (the prefix's own files too) and the 50 digests
"""
import hashlib
import math
import os
import random
import subprocess
import sys

SEED = 20260131
MEDIAN = 108 * 1024
SIGMA = 1.58  # with the median, a mean of about 380 KB: 1.7 GB over 4,500 files
LARGEST = 26 * 1024 * 1024
LISTED = 50
ENTRIES = 32767

FOLDERS = [("system32", 4500), ("syswow64", 2500), ("", 120)]  # "" is the Windows folder itself
# (ending, weight); the first six are watched.
ENDINGS = [(".dll", 62), (".exe", 12), (".dat", 4), (".bak", 1), (".$$$", 1), (".html", 5),
           (".mui", 5), (".sys", 3), (".inf", 3), (".txt", 2), (".cpl", 1), (".ini", 1)]
WATCHED = (".exe", ".dat", ".dll", ".bak", ".$$$", "html")
CAPITALS = 0.042
PROTECTED = {n.lower() for n in (
    "explorer.exe clspack.exe extrac32.exe shell.dll shell32.dll notepad.exe regedit.exe setdebug.exe taskman.exe "
    "twunk_16.exe twunk_32.exe actmovie.exe append.exe alg.exe arp.exe autochk.exe autoconv.exe autodisk.dll "
    "autoexec.nt autofmt.exe autofln.exe autmgr32.exe bootok.exe bootvrfy.exe calc.exe ciadv.exe charmap.exe "
    "chdsk.exe chkntfs.exe cleanmgr.exe cmd.exe csrss.exe lsass.exe services.exe winlogon.exe svchost.exe smss.exe "
    "taskmgr.exe spoolsv.exe jview.exe nvcpl.dll Perflib_Perfdata_2c0.dat").split()}
STEMS = ["api", "win", "ms", "sys", "core", "net", "shell", "dx", "crypt", "user", "kern", "media", "print", "wmi",
         "ole", "com", "srv", "perf", "hid", "usb", "audio", "font", "mf", "d3d", "cert", "wlan", "bt", "sec"]


def length(r):
    return max(0, min(LARGEST, int(round(r.lognormvariate(math.log(MEDIAN), SIGMA)))))


def is_candidate(name):
    return len(name) >= 4 and name[-4:].lower() in WATCHED and name.lower() not in PROTECTED


def candidates(windows):
    """(unix path, length) of every candidate the sweep examines, in its folders."""
    found = []
    for sub in ("", "system32", "syswow64"):
        folder = os.path.join(windows, sub)
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if is_candidate(name) and os.path.isfile(path):
                found.append((path, os.path.getsize(path)))
    return found


def generate(windows, data):
    r = random.Random(SEED)
    pool = random.Random(SEED + 1).randbytes(64 << 20)  # contents are slices of it, each with its own header
    endings = [e for e, _ in ENDINGS]
    weights = [w for _, w in ENDINGS]
    made = []
    total = {}
    serial = 0
    for sub, count in FOLDERS:
        folder = os.path.join(windows, sub)
        os.makedirs(folder, exist_ok=True)
        for _ in range(count):
            serial += 1
            ending = r.choices(endings, weights)[0]
            if r.random() < CAPITALS:
                ending = ending.upper()
            name = f"{r.choice(STEMS)}{serial:05d}{ending}"
            size = length(r)
            header = f"MZ generated {serial} ".encode()[:size]
            at, left = r.randrange(len(pool)), size - len(header)
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(header)
                while left > 0:  # the pool's bytes from a place of its own, round its end
                    piece = memoryview(pool)[at : at + left]
                    f.write(piece)
                    left -= len(piece)
                    at = 0
            total[sub] = total.get(sub, 0) + size
            if is_candidate(name):
                made.append(path)
    listed = r.sample(made, LISTED)
    for path in listed:
        sub = os.path.relpath(os.path.dirname(path), windows)
        keep = os.path.join(data, "listed", "windows" if sub == "." else sub)
        os.makedirs(keep, exist_ok=True)
        with open(path, "rb") as src, open(os.path.join(keep, os.path.basename(path)), "wb") as dst:
            dst.write(src.read())
    for sub, count in FOLDERS:
        print(f"generated {count} files, {total.get(sub, 0) / 1e9:.2f} GB, in {sub or 'the Windows folder'}")
    return listed


def md5(path):
    h = hashlib.md5()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            h.update(chunk)
    return h.hexdigest().upper()


def write_list(data, name, sizes, digests, pairs, tool, cands):
    folder = os.path.join(data, name)
    os.makedirs(folder, exist_ok=True)
    plain = "/1\n" + "".join(f"*{s}\n" for s in sizes) + "".join(f"~{d}\n" for d in digests)
    with open(os.path.join(folder, "reflist.dll"), "wb") as out:
        subprocess.run([tool, "encode"], input=plain.encode(), stdout=out, check=True)
    with open(os.path.join(folder, "signatures.hdb"), "w") as out:
        out.writelines(f"{d}:{s}:Sig{i}\n" for i, (d, s) in enumerate(pairs) if s > 0)
    listed_sizes = set(sizes)
    hashed = [p for p, s in cands if s in listed_sizes]
    with open(os.path.join(folder, "hashed.lst"), "w") as out:
        out.writelines(p + "\n" for p in hashed)
    print(f"list {name}: {len(sizes)} lengths, {len(digests)} digests, {len(hashed)} candidates hashed, "
          f"{sum(s for p, s in cands if s in listed_sizes) / 1e9:.2f} GB")


def main():
    windows, data, tool = sys.argv[1:4]
    listed = generate(windows, data)
    cands = candidates(windows)
    print(f"candidates: {len(cands)}, {sum(s for _, s in cands) / 1e9:.2f} GB")
    real = [(md5(p), os.path.getsize(p)) for p in listed]
    r = random.Random(SEED + 2)
    hexes = lambda n: [f"{r.getrandbits(128):032X}" for _ in range(n)]
    a_sizes = [s for _, s in real]
    a_digests = [d for d, _ in real]
    write_list(data, "a", a_sizes, a_digests, real, tool, cands)
    b_sizes = a_sizes + [length(r) for _ in range(ENTRIES - LISTED)]
    b_digests = a_digests + hexes(ENTRIES - LISTED)
    write_list(data, "b", b_sizes, b_digests, list(zip(b_digests, b_sizes)), tool, cands)
    c_sizes = sorted({s for _, s in cands})
    c_pairs = real + list(zip(hexes(len(c_sizes)), c_sizes))
    write_list(data, "c", c_sizes, a_digests, c_pairs, tool, cands)


if __name__ == "__main__":
    main()
