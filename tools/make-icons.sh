#!/usr/bin/env bash
# Regenerates every icon image from res/tavrix.svg: the PNGs the window and
# the desktop use, and the Windows icon with nine images (48, 32 and 16
# pixels, each at 4, 8 and 24 bits per pixel, transparency in the AND mask).
# The results are committed, so a build needs none of these tools.
#
# Needs: librsvg2-bin (rsvg-convert), imagemagick (convert), python3.
set -euo pipefail
res="$(cd "$(dirname "${BASH_SOURCE[0]}")/../res" && pwd)"
svg="$res/tavrix.svg"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for size in 16 32 48; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/$size.png"
    # Strip time stamps and other chunks that would change on every run.
    convert "$work/$size.png" -strip -define png:color-type=6 "$res/tavrix-$size.png"
done

# Raw RGBA for each image of the .ico: pixels whose alpha is below one half
# become transparent; the palette images are reduced to 15 or 255 colours,
# leaving one palette entry for the transparent pixels.
for size in 48 32 16; do
    convert "$res/tavrix-$size.png" -channel A -threshold 50% +channel \
        -background black -alpha background -depth 8 "rgba:$work/$size-24.rgba"
    convert "$res/tavrix-$size.png" -channel A -threshold 50% +channel \
        -background black -alpha background +dither -colors 255 -depth 8 "rgba:$work/$size-8.rgba"
    convert "$res/tavrix-$size.png" -channel A -threshold 50% +channel \
        -background black -alpha background +dither -colors 15 -depth 8 "rgba:$work/$size-4.rgba"
done

# ImageMagick writes every non-palette icon image with 32 bits and drops the
# AND mask of palette images, so the container is assembled here.
python3 - "$work" "$res/tavrix.ico" <<'EOF'
import struct, sys

work, out = sys.argv[1], sys.argv[2]

def rows_bottom_up(pixels, size):
    return [pixels[y * size:(y + 1) * size] for y in reversed(range(size))]

def pad4(data):
    return data + b"\0" * (-len(data) % 4)

def dib(size, bpp, rgba):
    pixels = [tuple(rgba[i:i + 4]) for i in range(0, len(rgba), 4)]
    assert len(pixels) == size * size
    opaque = [p[3] >= 128 for p in pixels]
    palette = []
    if bpp < 24:
        # Entry 0 is black: transparent pixels use it, so that the XOR image
        # leaves the screen as the AND mask made it.
        palette = [(0, 0, 0)]
        for p, o in zip(pixels, opaque):
            if o and p[:3] not in palette:
                palette.append(p[:3])
        if len(palette) > (1 << bpp):
            sys.exit(f"{size} px at {bpp} bpp needs {len(palette)} colours")
        palette += [(0, 0, 0)] * ((1 << bpp) - len(palette))
        index = {c: i for i, c in reversed(list(enumerate(palette)))}
    xor = b""
    for row, orow in zip(rows_bottom_up(pixels, size), rows_bottom_up(opaque, size)):
        if bpp == 24:
            line = b"".join(bytes((b, g, r)) if o else b"\0\0\0"
                            for (r, g, b, _), o in zip(row, orow))
        else:
            idx = [index[p[:3]] if o else 0 for p, o in zip(row, orow)]
            if bpp == 8:
                line = bytes(idx)
            else:
                line = bytes((idx[i] << 4) | idx[i + 1] for i in range(0, size, 2))
        xor += pad4(line)
    mask = b""
    for orow in rows_bottom_up(opaque, size):
        bits = bytearray((size + 7) // 8)
        for x, o in enumerate(orow):
            if not o:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += pad4(bytes(bits))
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bpp, 0,
                         len(xor) + len(mask), 0, 0,
                         (1 << bpp) if bpp < 24 else 0, 0)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + colours + xor + mask

images = []
for size in (48, 32, 16):
    for bpp in (4, 8, 24):
        with open(f"{work}/{size}-{bpp}.rgba", "rb") as f:
            images.append((size, bpp, dib(size, bpp, f.read())))

offset = 6 + 16 * len(images)
directory, blobs = b"", b""
for size, bpp, blob in images:
    directory += struct.pack("<BBBBHHII", size, size, 16 if bpp == 4 else 0, 0,
                             1, bpp, len(blob), offset + len(blobs))
    blobs += blob
with open(out, "wb") as f:
    f.write(struct.pack("<HHH", 0, 1, len(images)) + directory + blobs)
EOF
echo "Wrote $res/tavrix-{16,32,48}.png and $res/tavrix.ico"
