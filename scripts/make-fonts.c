/* Renders the display library's bitmap fonts from DejaVu Sans Mono (fixed-width fonts) and DejaVu
 * Sans (proportional fonts) without antialiasing, column by column: each glyph is one band of
 * cell-width bytes per eight rows, bit n of a byte the pixel of row 8 b + n. Proportional files
 * start with a 16-byte header (bytes 2-3 the character count, byte 4 the widest character, byte 5
 * the rows) and a width byte per character. Usage: make-fonts MONO.ttf SANS.ttf OUTDIR */

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct FontLayout {
    const char* file;
    int w, h, proportional, count;
};

static const struct FontLayout layouts[] = {
    {"6x8vu.fnt", 6, 8, 0, 256},       {"8x12vu.fnt", 8, 12, 0, 256},     {"12x16vu.fnt", 12, 16, 0, 256},
    {"16x24vu.fnt", 16, 24, 0, 256},   {"8x20vu.fnt", 8, 20, 0, 256},     {"8x16vu.fnt", 8, 16, 0, 256},
    {"uni16x16v.fnt", 16, 16, 0, 2048}, {"7p8vU.fnt", 6, 8, 1, 256},      {"8p12vU.fnt", 8, 12, 1, 256},
    {"10p16vU.fnt", 12, 16, 1, 256},   {"12p19vU.fnt", 16, 19, 1, 256},   {"24p36vU.fnt", 33, 36, 1, 256},
    {"36p48vU.fnt", 50, 50, 1, 256},   {"48p72vU.fnt", 60, 66, 1, 256},   {"20x32vu.fnt", 20, 32, 0, 256},
    {"4x6v.fnt", 4, 6, 0, 256},        {"14p22vU.fnt", 20, 22, 1, 256},   {"16p24vU.fnt", 22, 24, 1, 256},
    {"8x10vU.fnt", 8, 10, 0, 256},
};

static void fail(const char* what) {
    fprintf(stderr, "make-fonts: %s\n", what);
    exit(1);
}

/* Renders character c into the glyph at `glyph`; answers its width in pixels. */
static int render(FT_Face face, const struct FontLayout* s, int baseline, unsigned c, unsigned char* glyph) {
    if (c < 32 || (c >= 127 && c < 160)) {
        return s->proportional ? 0 : s->w;
    }
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
        return s->proportional ? 0 : s->w;
    }
    FT_GlyphSlot slot = face->glyph;
    int advance = (int)((slot->advance.x + 63) >> 6);
    int left = s->proportional ? (slot->bitmap_left > 0 ? slot->bitmap_left : 0) : slot->bitmap_left;
    if (!s->proportional) {
        /* Centre the ink of a monospaced glyph in its cell. */
        left = (s->w - (int)slot->bitmap.width) / 2;
    }
    for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
        int y = baseline - slot->bitmap_top + (int)row;
        if (y < 0 || y >= s->h) {
            continue;
        }
        const unsigned char* bits = slot->bitmap.buffer + row * (unsigned)slot->bitmap.pitch;
        for (unsigned col = 0; col < slot->bitmap.width; ++col) {
            int x = left + (int)col;
            if (x < 0 || x >= s->w || !(bits[col / 8] & (0x80 >> (col % 8)))) {
                continue;
            }
            glyph[(y / 8) * s->w + x] |= (unsigned char)(1u << (y % 8));
        }
    }
    if (!s->proportional) {
        return s->w;
    }
    int width = advance > s->w ? s->w : advance;
    if (c == 32) {
        width = 0; /* the library computes the space from the point size */
    }
    return width < 1 && c != 32 ? 1 : width;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fail("usage: make-fonts MONO.ttf SANS.ttf OUTDIR");
    }
    FT_Library ft;
    if (FT_Init_FreeType(&ft) != 0) {
        fail("FreeType does not start");
    }
    for (size_t i = 0; i < sizeof layouts / sizeof layouts[0]; ++i) {
        const struct FontLayout* s = &layouts[i];
        FT_Face face;
        if (FT_New_Face(ft, s->proportional ? argv[2] : argv[1], 0, &face) != 0) {
            fail("a font file does not open");
        }
        /* Ascender and descender of DejaVu take about 1.17 em. Fixed fonts give the capitals the
         * most rows and let the deepest descenders touch the cell's last row. */
        int pixels = (s->h * 100) / (s->proportional ? 117 : 105);
        if (!s->proportional && pixels * 60 / 100 > s->w) {
            pixels = s->w * 100 / 60;
        }
        if (pixels < 4) {
            pixels = 4;
        }
        FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels);
        int baseline = (int)((face->size->metrics.ascender + 63) >> 6);
        if (baseline > s->h - 2) {
            baseline = s->h - 2;
        }
        const size_t glyphSize = (size_t)((s->h - 1) / 8 + 1) * (size_t)s->w;
        const size_t header = s->proportional ? 16 + (size_t)s->count : 0;
        const size_t size = header + glyphSize * (size_t)s->count;
        unsigned char* bytes = calloc(size, 1);
        if (!bytes) {
            fail("out of memory");
        }
        for (int c = 0; c < s->count; ++c) {
            int width = render(face, s, baseline, (unsigned)c, bytes + header + glyphSize * (size_t)c);
            if (s->proportional) {
                bytes[16 + c] = (unsigned char)width;
            }
        }
        if (s->proportional) {
            bytes[2] = (unsigned char)(s->count & 0xFF);
            bytes[3] = (unsigned char)(s->count >> 8);
            bytes[4] = (unsigned char)s->w;
            bytes[5] = (unsigned char)s->h;
        }
        char path[4096];
        snprintf(path, sizeof path, "%s/%s", argv[3], s->file);
        FILE* out = fopen(path, "wb");
        if (!out || fwrite(bytes, 1, size, out) != size || fclose(out) != 0) {
            fail("a font file cannot be written");
        }
        free(bytes);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(ft);
    return 0;
}
