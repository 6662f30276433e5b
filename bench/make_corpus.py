#!/usr/bin/env python3
"""Writes the benchmark corpora: the same seed gives the same bytes on any machine.

Every byte comes from SHAKE-256 keyed by the seed, the corpus and the file's place in the list,
so the output depends on neither the Python version nor the platform (Python's own `random`
promises no such thing across versions). Only the standard library is used.

    make_corpus.py [--seed N] [--smoke] OUTDIR mixed|small ...

For each corpus it writes OUTDIR/CORPUS/ (the files) and OUTDIR/CORPUS.tpk (their absolute
paths in list order, each followed by CR LF), then prints one line with the file count, the
total size and a SHA-256 over every file's bytes in list order, to compare two machines' corpora.
A corpus already generated with the same seed, scale and generator is kept as it is.

The mixed corpus also gets OUTDIR/mixed-first.tpk, mixed-middle.tpk and mixed-last.tpk: the same
files with its large ones moved to the front, the middle or the end of the list, the others in
the order of mixed.tpk, which places them at random. A build's scheduling must not depend on
where they stand.
"""

import argparse
import array
import hashlib
import math
import os
import sys

KIB = 1024
MIB = 1024 * KIB
BLOCK = 4 * KIB


class ByteStream:
    """Deterministic bytes and numbers drawn from SHAKE-256 of a key."""

    def __init__(self, key):
        self._key = key.encode()
        self._buffer = b""
        self._used = 0
        self._drawn = 0

    def take(self, count):
        if self._used + count > len(self._buffer):
            # SHAKE output is a prefix of every longer output, so growing the digest keeps the
            # bytes already handed out; doubling keeps the rehashing linear overall.
            self._drawn = max(2 * self._drawn, self._used + count, 4 * KIB)
            self._buffer = hashlib.shake_256(self._key).digest(self._drawn)
        chunk = self._buffer[self._used:self._used + count]
        self._used += count
        return chunk

    def below(self, bound):
        return int.from_bytes(self.take(8), "little") % bound

    def unit(self):
        return int.from_bytes(self.take(7), "little") / float(1 << 56)

    def log_uniform(self, low, high):
        return int(math.exp(math.log(low) + self.unit() * (math.log(high) - math.log(low))))


def random_bytes(key, size):
    return hashlib.shake_256(key.encode()).digest(size)


def text_pairs(seed):
    """A table of 65,536 two-word phrases over a 1,024-word made-up vocabulary, Zipf-like."""
    stream = ByteStream(f"tessor-bench/{seed}/vocabulary")
    syllables = [a + b for a in ("b", "c", "d", "f", "g", "l", "m", "n", "p", "r", "s", "t",
                                 "st", "th", "tr", "ch")
                 for b in ("a", "e", "i", "o", "u", "ou", "ea", "io")]
    words = []
    for _ in range(1024):
        count = 1 + stream.below(3)
        words.append("".join(syllables[stream.below(len(syllables))] for _ in range(count)))

    def word():
        # Cubing a uniform number skews the draw towards the first words, as in real text.
        return words[int(1024 * stream.unit() ** 3)]

    separators = [" "] * 9 + [". ", ", ", "\n"]
    return [(word() + " " + word() + separators[stream.below(len(separators))]).encode()
            for _ in range(65536)]


def text_like(key, size, pairs):
    indices = array.array("H")
    indices.frombytes(random_bytes(key, (size // 8 + 16) * 2))
    text = b"".join(map(pairs.__getitem__, indices))
    while len(text) < size:  # short phrases: extend from the same key, still deterministic
        text += b"".join(map(pairs.__getitem__, indices))
    return text[:size]


# Byte values as they sit in tables, meshes and bytecode: zero half the time, small otherwise.
SKEWED = bytes([0] * 128 + [1 + i % 15 for i in range(64)] + list(range(64, 256, 3))[:64])


def binary_like(key, size):
    """4 KiB blocks: skewed values, repeats of a recent block, offset tables, embedded noise."""
    stream = ByteStream(key + "/layout")
    noise = ByteStream(key + "/noise")
    out = bytearray()
    while len(out) < size:
        choice = stream.below(16)
        if choice < 8:
            out += noise.take(BLOCK).translate(SKEWED)
        elif choice < 12 and len(out) >= BLOCK:
            start = len(out) - BLOCK - stream.below(min(len(out) - BLOCK, 28 * KIB) + 1)
            out += out[start:start + BLOCK]
        elif choice < 14:
            first, step = stream.below(1 << 24), 1 + stream.below(4096)
            out += array.array("I", range(first, first + step * (BLOCK // 4), step)).tobytes()
        else:
            out += noise.take(BLOCK)
    return bytes(out[:size])


KINDS = {"text": ".txt", "binary": ".bin", "random": ".dat"}


def mixed_layout(stream, smoke):
    """(kind, size) per file, the large ones first. Full: three 64 MiB files, one of each kind, and 480 files of
    4 KiB to 4 MiB (log-uniform): 200 text-like, 200 binary-like, 80 incompressible."""
    if smoke:
        large, low, high = 64 * KIB, 1 * KIB, 8 * KIB
        counts = {"text": 2, "binary": 2, "random": 1}
    else:
        large, low, high = 64 * MIB, 4 * KIB, 4 * MIB
        counts = {"text": 200, "binary": 200, "random": 80}
    files = [(kind, large) for kind in KINDS]
    for kind, count in counts.items():
        files += [(kind, stream.log_uniform(low, high)) for _ in range(count)]
    return files


def small_layout(stream, smoke):
    """(kind, size) per file: 5,000 files of 1 to 20 KiB (uniform), each text-like with
    probability 9/20, binary-like 8/20, incompressible 3/20."""
    kinds = ["text"] * 9 + ["binary"] * 8 + ["random"] * 3
    return [(kinds[stream.below(20)], KIB + stream.below(19 * KIB + 1))
            for _ in range(8 if smoke else 5000)]


LAYOUTS = {"mixed": mixed_layout, "small": small_layout}


def shuffle(items, stream):
    for i in range(len(items) - 1, 0, -1):
        j = stream.below(i + 1)
        items[i], items[j] = items[j], items[i]


def generator_digest():
    with open(os.path.abspath(__file__), "rb") as source:
        return hashlib.sha256(source.read()).hexdigest()


# Where the large files of the mixed corpus stand in each of its other lists.
PLACEMENTS = ("first", "middle", "last")


def write_list(path, paths):
    with open(path, "wb") as out:
        out.write(b"".join(p.encode() + b"\r\n" for p in paths))


def write_placements(root, corpus, paths, large):
    """The corpus's list again with the large files (indices in paths) moved as a block."""
    rest = [p for i, p in enumerate(paths) if i not in large]
    block = [paths[i] for i in sorted(large)]
    for placement in PLACEMENTS:
        at = {"first": 0, "middle": len(rest) // 2, "last": len(rest)}[placement]
        write_list(os.path.join(root, f"{corpus}-{placement}.tpk"), rest[:at] + block + rest[at:])


def write_corpus(root, corpus, seed, smoke, pairs):
    folder = os.path.join(root, corpus)
    project = os.path.join(root, corpus + ".tpk")
    stamp_path = os.path.join(root, corpus + ".stamp")
    stamp = f"seed={seed} smoke={int(smoke)} generator={generator_digest()}\n"
    try:
        with open(stamp_path) as existing:
            if existing.readline() == stamp:
                return existing.readline().rstrip("\n")
    except FileNotFoundError:
        pass
    if os.path.exists(stamp_path):
        os.remove(stamp_path)

    stream = ByteStream(f"tessor-bench/{seed}/{corpus}/layout")
    files = LAYOUTS[corpus](stream, smoke)
    # The large files land anywhere in the list, as in a real game's, not all at the front.
    largest = max(size for _, size in files) if corpus == "mixed" else None
    shuffle(files, stream)

    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    digest = hashlib.sha256()
    paths = []
    total = 0
    for index, (kind, size) in enumerate(files):
        key = f"tessor-bench/{seed}/{corpus}/{index}"
        if kind == "text":
            data = text_like(key, size, pairs)
        elif kind == "binary":
            data = binary_like(key, size)
        else:
            data = random_bytes(key, size)
        path = os.path.join(os.path.abspath(folder), f"{index:05d}-{kind}{KINDS[kind]}")
        with open(path, "wb") as out:
            out.write(data)
        digest.update(data)
        paths.append(path)
        total += size
    write_list(project, paths)
    if largest is not None:
        write_placements(root, corpus, paths,
                         {i for i, (_, size) in enumerate(files) if size == largest})

    counts = {kind: sum(1 for k, _ in files if k == kind) for kind in KINDS}
    summary = (f"{corpus}: {len(files)} files ({counts['text']} text-like, "
               f"{counts['binary']} binary-like, {counts['random']} incompressible), "
               f"{total} bytes ({total / MIB:.1f} MiB), sha256 {digest.hexdigest()}")
    with open(stamp_path, "w") as out:
        out.write(stamp + summary + "\n")
    return summary


def main():
    parser = argparse.ArgumentParser(description="Write the benchmark corpora.")
    parser.add_argument("--seed", type=int, default=20240611)
    parser.add_argument("--smoke", action="store_true", help="tiny corpora of a few KB")
    parser.add_argument("outdir")
    parser.add_argument("corpora", nargs="+", choices=sorted(LAYOUTS))
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    pairs = text_pairs(args.seed)
    for corpus in args.corpora:
        print(write_corpus(args.outdir, corpus, args.seed, args.smoke, pairs), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
