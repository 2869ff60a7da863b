/* Where Windows' own text drawing (GDI) puts ink for texts, for the test that finds a letter the
 * program's window leaves out:
 *   text_ink.exe LIST
 * LIST is a UTF-8 file of lines "FACE<TAB>PIXELS<TAB>BOLD<TAB>TEXT" (BOLD 0 or 1, PIXELS the
 * character height, as a font's negative height asks for it). For each line it writes one line
 * of 0 and 1, a character a pixel column of the text drawn anti-aliased from x = 0: 1 where the
 * column holds ink. Its status is 0, 1 where LIST cannot be read. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static void ink(const wchar_t *face, int pixels, int bold, const wchar_t *text)
{
    HDC dc = CreateCompatibleDC(NULL);
    HFONT font = CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
    SelectObject(dc, font);
    SIZE extent;
    int length = (int)wcslen(text);
    GetTextExtentPoint32W(dc, text, length, &extent);
    int width = extent.cx + 8, height = extent.cy + 4;
    BITMAPINFO info = {0};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    unsigned char *bits = NULL;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, (void **)&bits, NULL, 0);
    SelectObject(dc, bitmap);
    memset(bits, 255, (size_t)width * height * 4);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 0, 2, text, length);
    GdiFlush();
    for (int x = 0; x < extent.cx + 4; ++x) {
        int inked = 0;
        for (int y = 0; y < height && !inked; ++y) {
            const unsigned char *p = bits + ((size_t)y * width + x) * 4;
            inked = (p[0] + p[1] + p[2]) / 3 < 255 - 100;
        }
        putchar(inked ? '1' : '0');
    }
    putchar('\n');
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(dc);
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;
    FILE *list = _wfopen(argv[1], L"rb");
    if (!list)
        return 1;
    char line[4096];
    while (fgets(line, sizeof line, list)) {
        line[strcspn(line, "\r\n")] = 0;
        wchar_t wide[4096];
        if (!MultiByteToWideChar(CP_UTF8, 0, line, -1, wide, 4096))
            continue;
        /* The first three fields end at a tab; the text is the rest. */
        wchar_t *field[4] = {wide, NULL, NULL, NULL};
        for (int i = 1; i < 4 && field[i - 1]; ++i) {
            wchar_t *tab = wcschr(field[i - 1], L'\t');
            if (tab) {
                *tab = 0;
                field[i] = tab + 1;
            }
        }
        wchar_t *face = field[0], *pixels = field[1], *bold = field[2], *text = field[3];
        if (face && pixels && bold && text)
            ink(face, _wtoi(pixels), _wtoi(bold), text);
        else
            putchar('\n');
    }
    fflush(stdout);
    fclose(list);
    return 0;
}
