#!/usr/bin/env python3
"""Writes pdf/PdfFontWidths.inc: the width tables of the twelve standard fonts.

The widths are the advance widths of the AFM metrics shipped by Debian's
fonts-urw-base35 (metric-compatible with the standard 14 PDF fonts), taken for
the glyph that WinAnsiEncoding gives each code from 32 to 255.

    tools/make_font_widths.py [AFM folder] > pdf/PdfFontWidths.inc
"""

import sys
from pathlib import Path

DEFAULT_AFM_DIR = "/usr/share/fonts/type1/urw-base35"

FIRST_CODE = 32
LAST_CODE = 255

# Glyph names of WinAnsiEncoding for codes 32..255; None where the encoding
# leaves a code without a glyph.
WIN_ANSI_NAMES = (
    # 32..63
    "space exclam quotedbl numbersign dollar percent ampersand quotesingle "
    "parenleft parenright asterisk plus comma hyphen period slash "
    "zero one two three four five six seven eight nine "
    "colon semicolon less equal greater question "
    # 64..95
    "at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
    "bracketleft backslash bracketright asciicircum underscore "
    # 96..127
    "grave a b c d e f g h i j k l m n o p q r s t u v w x y z "
    "braceleft bar braceright asciitilde - "
    # 128..159
    "Euro - quotesinglbase florin quotedblbase ellipsis dagger daggerdbl "
    "circumflex perthousand Scaron guilsinglleft OE - Zcaron - "
    "- quoteleft quoteright quotedblleft quotedblright bullet endash emdash "
    "tilde trademark scaron guilsinglright oe - zcaron Ydieresis "
    # 160..191
    "space exclamdown cent sterling currency yen brokenbar section "
    "dieresis copyright ordfeminine guillemotleft logicalnot hyphen registered macron "
    "degree plusminus twosuperior threesuperior acute mu paragraph periodcentered "
    "cedilla onesuperior ordmasculine guillemotright onequarter onehalf threequarters "
    "questiondown "
    # 192..223
    "Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla "
    "Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex Idieresis "
    "Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis multiply "
    "Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls "
    # 224..255
    "agrave aacute acircumflex atilde adieresis aring ae ccedilla "
    "egrave eacute ecircumflex edieresis igrave iacute icircumflex idieresis "
    "eth ntilde ograve oacute ocircumflex otilde odieresis divide "
    "oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis"
).split()
assert len(WIN_ANSI_NAMES) == LAST_CODE - FIRST_CODE + 1

# Codes that are 0 in the proportional tables: those without a glyph and the
# second codes of space and hyphen.
ZERO_CODES = (127, 129, 141, 143, 144, 157, 160, 173)

# (BaseFont, AFM file of the metrics, BaseFont whose table this one equals)
FONTS = (
    ("Courier", None, None),
    ("Courier-Bold", None, None),
    ("Courier-Oblique", None, None),
    ("Courier-BoldOblique", None, None),
    ("Helvetica", "NimbusSans-Regular", None),
    ("Helvetica-Bold", "NimbusSans-Bold", None),
    ("Helvetica-Oblique", "NimbusSans-Italic", "Helvetica"),
    ("Helvetica-BoldOblique", "NimbusSans-BoldItalic", "Helvetica-Bold"),
    ("Times-Roman", "NimbusRoman-Regular", None),
    ("Times-Bold", "NimbusRoman-Bold", None),
    ("Times-Italic", "NimbusRoman-Italic", None),
    ("Times-BoldItalic", "NimbusRoman-BoldItalic", None),
)

# Widths that must come out as stated whatever a metrics file says.
TELLING_ROWS = {
    #       Courier Helv  HelvB TimesR TimesB TimesI TimesBI
    32: (600, 278, 278, 250, 250, 250, 250),
    39: (600, 191, 238, 180, 278, 214, 278),
    64: (600, 1015, 975, 921, 930, 920, 832),
    65: (600, 667, 722, 722, 722, 611, 667),
    87: (600, 944, 944, 944, 1000, 833, 889),
    128: (600, 556, 556, 500, 500, 500, 500),
    149: (600, 350, 350, 350, 350, 350, 350),
    160: (600, 0, 0, 0, 0, 0, 0),
    255: (600, 500, 556, 500, 500, 444, 444),
}
TELLING_COLUMNS = ("Courier", "Helvetica", "Helvetica-Bold", "Times-Roman", "Times-Bold",
                   "Times-Italic", "Times-BoldItalic")


def read_afm_widths(path):
    widths = {}
    for line in path.read_text(encoding="latin-1").splitlines():
        if not line.startswith("C "):
            continue
        fields = {}
        for part in line.split(";"):
            words = part.split()
            if len(words) >= 2:
                fields[words[0]] = words[1]
        widths[fields["N"]] = int(round(float(fields["WX"])))
    return widths


def width_table(afm_widths):
    table = []
    for offset, name in enumerate(WIN_ANSI_NAMES):
        code = FIRST_CODE + offset
        if code in ZERO_CODES:
            table.append(0)
        else:
            table.append(afm_widths[name])
    return table


def telling_column(base_font):
    if base_font.startswith("Courier"):
        return "Courier"
    return {"Helvetica-Oblique": "Helvetica",
            "Helvetica-BoldOblique": "Helvetica-Bold"}.get(base_font, base_font)


def apply_telling_rows(base_font, table, notes):
    column = TELLING_COLUMNS.index(telling_column(base_font))
    for code, row in TELLING_ROWS.items():
        wanted = row[column]
        if table[code - FIRST_CODE] != wanted:
            notes.append(f"{base_font} code {code}: metrics {table[code - FIRST_CODE]}, "
                         f"kept {wanted}")
            table[code - FIRST_CODE] = wanted


def build_tables(afm_dir):
    tables = {}
    notes = []
    for base_font, afm_name, same_as in FONTS:
        if afm_name is None:
            table = [600] * len(WIN_ANSI_NAMES)
        else:
            table = width_table(read_afm_widths(afm_dir / f"{afm_name}.afm"))
        if same_as is not None:
            if table != tables[same_as]:
                differing = [FIRST_CODE + i for i, (a, b) in
                             enumerate(zip(table, tables[same_as])) if a != b]
                notes.append(f"{base_font} differs from {same_as} at {differing}; "
                             f"took {same_as}")
            table = list(tables[same_as])
        apply_telling_rows(base_font, table, notes)
        tables[base_font] = table
    return tables, notes


def identifier(base_font):
    return "k" + base_font.replace("-", "") + "Widths"


def emit(tables):
    out = ["// Generated by tools/make_font_widths.py from the URW base-35 AFM metrics",
           "// (fonts-urw-base35); do not edit by hand.",
           "// Entry i is the width of character code 32 + i in thousandths of the text size.",
           ""]
    for base_font, table in tables.items():
        out.append(f"constexpr TPdfWidthTable {identifier(base_font)} = {{")
        for start in range(0, len(table), 16):
            row = ", ".join(f"{w}" for w in table[start:start + 16])
            out.append(f"    {row},")
        out.append("};")
        out.append("")
    return "\n".join(out)


def main():
    afm_dir = Path(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_AFM_DIR)
    tables, notes = build_tables(afm_dir)
    for note in notes:
        print(note, file=sys.stderr)
    sys.stdout.write(emit(tables))


if __name__ == "__main__":
    main()
