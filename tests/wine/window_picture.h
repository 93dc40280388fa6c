// A picture of a window as it stands on the screen, saved as a 24-bit BMP file (for the demo's
// and the tests' screenshots).
#pragma once

#include <windows.h>

#include <stdio.h>

#include <string>

// Copies the window's rectangle out of the screen's device context, so whatever lies over the
// window there is in the picture too. The size is stored before anything can fail: a caller gets
// it even when the result is false, as for an empty rectangle.
inline bool SaveWindowPicture(HWND window, const std::string& path, int* outWidth, int* outHeight) {
    RECT r;
    GetWindowRect(window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    *outWidth = width;
    *outHeight = height;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    bool ok = false;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
        // GDI may batch its drawing; the flush makes sure the copied pixels are in the bitmap's
        // memory before fwrite reads them through bits.
        GdiFlush();
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back in before DeleteObject below.
        SelectObject(memory, old);
    }
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of pixels, and (15
    // + 3) & ~3 = 16.
    DWORD stride = ((DWORD)width * 3 + 3) & ~3u;
    DWORD imageSize = stride * (DWORD)height;
    if (ok) {
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageSize;
        info.bmiHeader.biSizeImage = imageSize;
        FILE* out = fopen(path.c_str(), "wb");
        ok = out && fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
             fwrite(bits, 1, imageSize, out) == imageSize;
        // fclose writes out what stdio still buffers, so a full disk may show only here; its
        // failure counts as a failed save.
        if (out && fclose(out) != 0) ok = false;
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
    return ok;
}
