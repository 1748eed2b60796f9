#!/usr/bin/env python3
"""Compares the pictures scripts/screens rendered with the ones accepted before.

    compare_screens.py ACCEPTED RENDERED [--all]

Each PNG under RENDERED is compared pixel by pixel with the one of the same relative path under
ACCEPTED. A pixel differs when one of its channels differs by more than HL_SCREENS_TOLERANCE (32 by
default, of 255); a picture differs when more than HL_SCREENS_ALLOWED_PIXELS of its pixels do (0 by
default) or its size changed. For each picture that differs, NAME.diff.png is written beside it: the
accepted picture faded, with the differing pixels in red. Prints what differs, what is new and, with
--all (every area was rendered), what was accepted but is no longer rendered. Exits 1 when a picture
differs or is gone, else 0. Only the standard library: PNGs as Qt writes them (8 bits a channel).
"""

import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # colour type -> samples a pixel


def read_png(path):
    """Returns (width, height, rows), each row a bytes object of RGBA pixels."""
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(SIGNATURE):
        raise ValueError(f"{path}: not a PNG file")
    pos = len(SIGNATURE)
    header = None
    compressed = bytearray()
    palette = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or interlace != 0 or (colour not in CHANNELS and colour != 3):
        raise ValueError(f"{path}: only 8-bit, non-interlaced PNGs are read")
    samples = 1 if colour == 3 else CHANNELS[colour]
    stride = width * samples
    raw = zlib.decompress(bytes(compressed))
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        unfilter(kind, line, previous, samples)
        rows.append(to_rgba(bytes(line), colour, palette))
        previous = line
    return width, height, rows


def unfilter(kind, line, previous, step):
    if kind == 0:
        return
    for i in range(len(line)):
        left = line[i - step] if i >= step else 0
        up = previous[i]
        if kind == 1:
            line[i] = (line[i] + left) & 0xFF
        elif kind == 2:
            line[i] = (line[i] + up) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
        elif kind == 4:
            corner = previous[i - step] if i >= step else 0
            estimate = left + up - corner
            a, b, c = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
            nearest = left if a <= b and a <= c else (up if b <= c else corner)
            line[i] = (line[i] + nearest) & 0xFF
        else:
            raise ValueError(f"unknown PNG filter {kind}")


def to_rgba(line, colour, palette):
    if colour == 6:
        return line
    out = bytearray()
    if colour == 2:
        for i in range(0, len(line), 3):
            out += line[i:i + 3] + b"\xff"
    elif colour == 0:
        for value in line:
            out += bytes((value, value, value, 255))
    elif colour == 4:
        for i in range(0, len(line), 2):
            out += bytes((line[i], line[i], line[i], line[i + 1]))
    else:
        for index in line:
            out += palette[index * 3:index * 3 + 3] + b"\xff"
    return bytes(out)


def write_png(path, width, height, rows):
    """Writes RGB rows (bytes, 3 a pixel)."""
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as file:
        file.write(SIGNATURE)
        file.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        file.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        file.write(chunk(b"IEND", b""))


def compare(accepted, rendered, tolerance):
    """Returns (differing pixels, RGB rows of the difference picture), or None when sizes differ."""
    width, height, old_rows = accepted
    new_width, new_height, new_rows = rendered
    if (width, height) != (new_width, new_height):
        return None
    differing = 0
    picture = []
    for old, new in zip(old_rows, new_rows):
        row = bytearray()
        same_line = old == new
        for x in range(0, len(old), 4):
            grey = (old[x] * 299 + old[x + 1] * 587 + old[x + 2] * 114) // 1000
            faded = 192 + grey // 4
            if not same_line and max(abs(old[x + c] - new[x + c]) for c in range(4)) > tolerance:
                differing += 1
                row += b"\xff\x00\x00"
            else:
                row += bytes((faded, faded, faded))
        picture.append(bytes(row))
    return differing, picture


def pictures(folder):
    found = set()
    for base, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".png") and not name.endswith(".diff.png"):
                found.add(os.path.relpath(os.path.join(base, name), folder))
    return found


def main(arguments):
    every_area = "--all" in arguments
    arguments = [argument for argument in arguments if argument != "--all"]
    if len(arguments) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    accepted_dir, rendered_dir = arguments
    tolerance = int(os.environ.get("HL_SCREENS_TOLERANCE", "32"))
    allowed = int(os.environ.get("HL_SCREENS_ALLOWED_PIXELS", "0"))
    accepted = pictures(accepted_dir) if os.path.isdir(accepted_dir) else set()
    rendered = pictures(rendered_dir)
    failed = False
    same = 0
    for name in sorted(rendered):
        rendered_path = os.path.join(rendered_dir, name)
        if name not in accepted:
            print(f"new:     {rendered_path}")
            continue
        old = read_png(os.path.join(accepted_dir, name))
        new = read_png(rendered_path)
        outcome = compare(old, new, tolerance)
        if outcome is None:
            print(f"differs: {rendered_path} (was {old[0]}x{old[1]}, now {new[0]}x{new[1]})")
            failed = True
            continue
        differing, picture = outcome
        if differing > allowed:
            diff_path = rendered_path[:-len(".png")] + ".diff.png"
            write_png(diff_path, old[0], old[1], picture)
            print(f"differs: {rendered_path} ({differing} pixels; see {diff_path})")
            failed = True
        else:
            same += 1
    if every_area:
        for name in sorted(accepted - rendered):
            print(f"gone:    {os.path.join(accepted_dir, name)}")
            failed = True
    print(f"{same} of {len(rendered)} pictures as accepted")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
