#!/usr/bin/env python3
"""Writes pdf/PdfJpFontData.inc: the Shift-JIS code ranges and the proportional
width array of the Japanese composite fonts.

Code ranges: the cidrange rows of the Adobe-Japan1 CMaps "90ms-RKSJ-H" (fixed
fonts) and "90msp-RKSJ-H" (proportional fonts) as Debian's poppler-data ships
them. The proportional table differs from the fixed one in its first row only:
the printable ASCII codes up to 0x7D map to the proportional Latin CIDs from 1,
while 0x7E keeps the CID of the fixed table.

Proportional widths: every CID of the ten runs is mapped back to its Shift-JIS
code through "90msp-RKSJ-H", decoded to a character with the cp932 codec and
measured with the advance width of IPAPGothic (fonts-ipafont-gothic), scaled to
1000 units per em and kept within 203..1000. A few widths are fixed by the
design of the fonts and override the measured ones.

    tools/make_jp_font_data.py [CMap folder] [TrueType font] > pdf/PdfJpFontData.inc
"""

import re
import struct
import sys
from pathlib import Path

DEFAULT_CMAP_DIR = "/usr/share/poppler/cMap/Adobe-Japan1"
DEFAULT_FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"

RANGE_COUNT = 171

# (first CID, number of widths) of the W array of the proportional fonts.
WIDTH_RUNS = ((1, 95), (326, 64), (633, 63), (771, 8), (780, 10), (790, 26), (816, 26),
              (842, 83), (925, 63), (988, 23))
MIN_WIDTH = 203
MAX_WIDTH = 1000

FIXED_WIDTHS = {1: 305, 2: 219, 34: 633, 66: 477, 326: 500, 633: 664, 842: 746, 843: 941,
                1010: 777}
FIXED_WIDTHS.update({cid: 684 for cid in range(780, 790)})


# --- CMaps -------------------------------------------------------------------

def read_cid_ranges(path):
    """The cidrange rows of a CMap file, in file order, after those of any
    CMap it names with usecmap."""
    text = path.read_text(encoding="latin-1")
    rows = []
    used = re.search(r"/(\S+)\s+usecmap", text)
    if used:
        rows.extend(read_cid_ranges(path.parent / used.group(1)))
    for block in re.findall(r"begincidrange(.*?)endcidrange", text, re.S):
        for first, last, cid in re.findall(r"<([0-9a-fA-F]+)>\s*<([0-9a-fA-F]+)>\s*(\d+)", block):
            rows.append((int(first, 16), int(last, 16), int(cid)))
    return rows


def code_ranges(cmap_dir):
    fixed = read_cid_ranges(cmap_dir / "90ms-RKSJ-H")
    proportional = read_cid_ranges(cmap_dir / "90msp-RKSJ-H")
    if len(fixed) != RANGE_COUNT:
        sys.exit(f"90ms-RKSJ-H has {len(fixed)} ranges, expected {RANGE_COUNT}")
    if fixed[0] != (0x20, 0x7D, 231) or fixed[1] != (0x7E, 0x7E, 631):
        sys.exit(f"90ms-RKSJ-H starts with unexpected rows {fixed[:2]}")
    if proportional[0][:2] != (0x20, 0x7E) or proportional[1:] != fixed[2:]:
        sys.exit("90msp-RKSJ-H differs from 90ms-RKSJ-H beyond its first row")
    proportional_table = [(0x20, 0x7D, proportional[0][2])] + fixed[1:]
    return fixed, proportional_table, proportional


def cid_to_code(rows):
    codes = {}
    for first, last, cid in rows:
        for code in range(first, last + 1):
            codes.setdefault(cid + code - first, code)
    return codes


# --- TrueType metrics ----------------------------------------------------------

class TrueTypeMetrics:
    """Just enough of a TrueType reader for advance widths by character."""

    def __init__(self, path):
        self.data = Path(path).read_bytes()
        self.tables = self._table_directory()
        self.units_per_em = self._u16(self.tables["head"] + 18)
        self.advances = self._advances()
        self.glyphs = self._cmap_format4()

    def _u16(self, offset):
        return struct.unpack_from(">H", self.data, offset)[0]

    def _table_directory(self):
        count = self._u16(4)
        tables = {}
        for i in range(count):
            tag, _, offset, _ = struct.unpack_from(">4sIII", self.data, 12 + 16 * i)
            tables[tag.decode("latin-1")] = offset
        return tables

    def _advances(self):
        metric_count = self._u16(self.tables["hhea"] + 34)
        base = self.tables["hmtx"]
        return [self._u16(base + 4 * i) for i in range(metric_count)]

    def _cmap_format4(self):
        base = self.tables["cmap"]
        for i in range(self._u16(base + 2)):
            platform, encoding, offset = struct.unpack_from(">HHI", self.data, base + 4 + 8 * i)
            if (platform, encoding) == (3, 1) and self._u16(base + offset) == 4:
                return self._read_format4(base + offset)
        sys.exit("font has no Unicode cmap of format 4")

    def _read_format4(self, table):
        segments = self._u16(table + 6) // 2
        ends = table + 14
        starts = ends + 2 * segments + 2
        deltas = starts + 2 * segments
        range_offsets = deltas + 2 * segments
        glyphs = {}
        for s in range(segments):
            end, start = self._u16(ends + 2 * s), self._u16(starts + 2 * s)
            delta, range_offset = self._u16(deltas + 2 * s), self._u16(range_offsets + 2 * s)
            for char in range(start, end + 1):
                if char == 0xFFFF:
                    continue
                if range_offset == 0:
                    glyph = (char + delta) & 0xFFFF
                else:
                    at = range_offsets + 2 * s + range_offset + 2 * (char - start)
                    glyph = self._u16(at)
                    if glyph:
                        glyph = (glyph + delta) & 0xFFFF
                if glyph:
                    glyphs[char] = glyph
        return glyphs

    def width(self, char):
        glyph = self.glyphs.get(ord(char))
        if glyph is None:
            return None
        advance = self.advances[min(glyph, len(self.advances) - 1)]
        return (advance * 1000 + self.units_per_em // 2) // self.units_per_em


def character_of(code):
    raw = bytes([code]) if code < 0x100 else bytes([code >> 8, code & 0xFF])
    try:
        return raw.decode("cp932")
    except UnicodeDecodeError:
        return None


def proportional_widths(cmap_rows, metrics, notes):
    codes = cid_to_code(cmap_rows)
    runs = []
    for first_cid, count in WIDTH_RUNS:
        widths = []
        for cid in range(first_cid, first_cid + count):
            measured = None
            char = character_of(codes[cid]) if cid in codes else None
            if char is not None:
                measured = metrics.width(char)
            if cid in FIXED_WIDTHS:
                width = FIXED_WIDTHS[cid]
                if measured != width:
                    notes.append(f"CID {cid}: measured {measured}, fixed {width}")
            elif measured is None:
                width = 500 if codes.get(cid, 0) < 0x100 else 1000
                notes.append(f"CID {cid}: no glyph, took {width}")
            else:
                width = min(max(measured, MIN_WIDTH), MAX_WIDTH)
                if width != measured:
                    notes.append(f"CID {cid} ({char!r}): measured {measured}, clamped {width}")
            widths.append(width)
        runs.append((first_cid, widths))
    return runs


# --- output --------------------------------------------------------------------

def emit_ranges(name, rows):
    out = [f"constexpr std::array<TPdfCodeRange, {len(rows)}> {name} = {{{{"]
    for first, last, cid in rows:
        out.append(f"    {{0x{first:04X}, 0x{last:04X}, {cid}}},")
    out.append("}};")
    return out


def emit(fixed, proportional, runs):
    total = sum(len(widths) for _, widths in runs)
    out = ["// Generated by tools/make_jp_font_data.py from the Adobe-Japan1 CMaps",
           "// 90ms-RKSJ-H and 90msp-RKSJ-H (poppler-data) and the advance widths of",
           "// IPAPGothic (fonts-ipafont-gothic); do not edit by hand.",
           "",
           "// Rows (first code, last code, CID of the first code), searched in order.",
           *emit_ranges("k90msRKSJRanges", fixed),
           "",
           *emit_ranges("k90mspRKSJRanges", proportional),
           "",
           "// The W array of the proportional fonts: runs of consecutive CIDs.",
           f"constexpr std::array<TPdfWidthRun, {len(runs)}> kProportionalWidthRuns = {{{{"]
    for first_cid, widths in runs:
        out.append(f"    {{{first_cid}, {len(widths)}}},")
    out.append("}};")
    out.append("")
    out.append(f"constexpr std::array<std::uint16_t, {total}> kProportionalWidths = {{")
    for first_cid, widths in runs:
        out.append(f"    // CID {first_cid} to {first_cid + len(widths) - 1}")
        for start in range(0, len(widths), 16):
            out.append("    " + ", ".join(str(w) for w in widths[start:start + 16]) + ",")
    out.append("};")
    out.append("")
    return "\n".join(out)


def main():
    cmap_dir = Path(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_CMAP_DIR)
    font = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_FONT
    fixed, proportional, proportional_cmap = code_ranges(cmap_dir)
    notes = []
    runs = proportional_widths(proportional_cmap, TrueTypeMetrics(font), notes)
    for note in notes:
        print(note, file=sys.stderr)
    sys.stdout.write(emit(fixed, proportional, runs))


if __name__ == "__main__":
    main()
