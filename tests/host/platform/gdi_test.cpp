// The host raster GDI: lines, rectangles, objects, and pictures as PNG files.
#include <gtest/gtest.h>

#include "platform/host_ui.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Reset();
        dc = host::CreateRasterDC(24, 16, RGB(255, 255, 255));
    }
    void TearDown() override { host::DeleteRasterDC(dc); }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        host::Picture p = host::PictureOf(dc);
        for (int y = 0; y < p.height; ++y) {
            std::string r;
            for (int x = 0; x < p.width; ++x) r.push_back(p.At(x, y) == RGB(255, 255, 255) ? '.' : '#');
            rows.push_back(r);
        }
        return rows;
    }
    HDC dc;
};

TEST_F(GdiTest, LinesAsWineDrawsThem) {
    // One pixel wide: the end point is left out.
    HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, thin);
    MoveToEx(dc, 7, 10, NULL);
    LineTo(dc, 4, 7);
    MoveToEx(dc, 7, 10, NULL);
    LineTo(dc, 12, 5);
    std::vector<std::string> rows = Rows();
    EXPECT_EQ(rows[6], "...........#............");
    EXPECT_EQ(rows[7], "..........#.............");
    EXPECT_EQ(rows[8], ".....#...#..............");
    EXPECT_EQ(rows[9], "......#.#...............");
    EXPECT_EQ(rows[10], ".......#................");
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(thin));

    // Two pixels wide: the picture Wine's GDI paints for the same three lines.
    RECT all = {0, 0, 24, 16};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HPEN wide = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    old = SelectObject(dc, wide);
    MoveToEx(dc, 2, 2, NULL);
    LineTo(dc, 8, 2);
    MoveToEx(dc, 2, 6, NULL);
    LineTo(dc, 2, 12);
    MoveToEx(dc, 12, 12, NULL);
    LineTo(dc, 16, 8);
    const char* wine[16] = {
        "........................", ".########...............", ".########...............",
        "........................", "........................", ".##.....................",
        ".##.....................", ".##............##.......", ".##...........###.......",
        ".##..........####.......", ".##.........####........", ".##........####.........",
        ".##........###..........", "........................", "........................",
        "........................",
    };
    rows = Rows();
    for (int y = 0; y < 16; ++y) EXPECT_EQ(rows[y], wine[y]) << "row " << y;
    POINT at;
    MoveToEx(dc, 0, 0, &at);
    EXPECT_EQ(at.x, 16);
    EXPECT_EQ(at.y, 8);
    SelectObject(dc, old);
    DeleteObject(wide);
}

TEST_F(GdiTest, RectanglesAndObjects) {
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, black);
    Rectangle(dc, 2, 2, 6, 6);  // without a pen: one pixel smaller to the right and below
    std::vector<std::string> rows = Rows();
    EXPECT_EQ(rows[1].substr(0, 8), "........");
    EXPECT_EQ(rows[2].substr(0, 8), "..###...");
    EXPECT_EQ(rows[4].substr(0, 8), "..###...");
    EXPECT_EQ(rows[5].substr(0, 8), "........");

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(NULL_PEN));
    EXPECT_FALSE(DeleteObject(pen)) << "a selected object is not deleted";
    EXPECT_EQ(host::LiveGdiObjects(), 1u);
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_PEN))) << "a stock object is kept, without error";
    EXPECT_EQ(host::LiveGdiObjects(), 0u);
    EXPECT_EQ(SelectObject(dc, pen), nullptr) << "a deleted object is gone";
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetPixel(dc, 24, 0), CLR_INVALID);
}

// Reads a PNG back with a decoder of its own: chunks and their CRCs, the zlib stream of stored
// blocks and its Adler-32, the unfiltered rows.
bool DecodePng(const std::vector<unsigned char>& png, host::Picture* out) {
    auto be32 = [&](size_t at) {
        return (unsigned long)png[at] << 24 | (unsigned long)png[at + 1] << 16 | (unsigned long)png[at + 2] << 8 |
               png[at + 3];
    };
    auto crc = [](const unsigned char* p, size_t n) {
        unsigned long c = 0xFFFFFFFFUL;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320UL & (0UL - (c & 1)));
        }
        return c ^ 0xFFFFFFFFUL;
    };
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || memcmp(png.data(), signature, 8) != 0) return false;
    std::vector<unsigned char> z;
    size_t pos = 8;
    bool ended = false;
    while (pos + 12 <= png.size() && !ended) {
        unsigned long n = be32(pos);
        std::string type(png.begin() + pos + 4, png.begin() + pos + 8);
        if (pos + 12 + n > png.size() || crc(&png[pos + 4], n + 4) != be32(pos + 8 + n)) return false;
        const unsigned char* data = &png[pos + 8];
        if (type == "IHDR") {
            out->width = (int)be32(pos + 8);
            out->height = (int)be32(pos + 12);
            if (data[8] != 8 || data[9] != 2 || data[12] != 0) return false;
        } else if (type == "IDAT") {
            z.insert(z.end(), data, data + n);
        } else if (type == "IEND") {
            ended = true;
        }
        pos += 12 + n;
    }
    if (!ended || z.size() < 6 || ((z[0] << 8) | z[1]) % 31 != 0) return false;
    std::vector<unsigned char> raw;
    size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > z.size() || (z[at] & 6) != 0) return false;  // stored blocks only
        last = z[at] & 1;
        unsigned len = z[at + 1] | z[at + 2] << 8, nlen = z[at + 3] | z[at + 4] << 8;
        if ((len ^ 0xFFFF) != nlen || at + 5 + len > z.size()) return false;
        raw.insert(raw.end(), z.begin() + at + 5, z.begin() + at + 5 + len);
        at += 5 + len;
    }
    unsigned long a = 1, b = 0;
    for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    if (at + 4 != z.size() || ((b << 16) | a) != ((unsigned long)z[at] << 24 | z[at + 1] << 16 | z[at + 2] << 8 | z[at + 3]))
        return false;
    size_t stride = 1 + 3 * (size_t)out->width;
    if (raw.size() != stride * out->height) return false;
    out->pixels.clear();
    for (int y = 0; y < out->height; ++y) {
        if (raw[y * stride] != 0) return false;
        for (int x = 0; x < out->width; ++x) {
            const unsigned char* p = &raw[y * stride + 1 + 3 * x];
            out->pixels.push_back(RGB(p[0], p[1], p[2]));
        }
    }
    return true;
}

TEST_F(GdiTest, PicturesAsPngFiles) {
    // Large enough for several stored blocks (65535 bytes each).
    HDC big = host::CreateRasterDC(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) SetPixel(big, x, y, RGB(x, y, (x * y) & 0xFF));
    host::Picture original = host::PictureOf(big);
    host::Picture decoded;
    ASSERT_TRUE(DecodePng(host::EncodePng(original), &decoded));
    EXPECT_EQ(decoded.width, 200);
    EXPECT_EQ(decoded.height, 150);
    EXPECT_EQ(decoded.pixels, original.pixels);

    std::string path = testing::TempDir() + "gdi_test.png";
    ASSERT_TRUE(host::SavePng(original, path));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> file;
    for (int c; (c = fgetc(f)) != EOF;) file.push_back((unsigned char)c);
    fclose(f);
    EXPECT_EQ(file, host::EncodePng(original));
    EXPECT_FALSE(host::SavePng(host::Picture(), path)) << "an empty picture is not a PNG";
    host::DeleteRasterDC(big);
}

}  // namespace
