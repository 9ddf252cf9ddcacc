// Draws the program's icon with its own field code, at every size given.
// Usage: quellet_icon DIRECTORY SIZE... (writes DIRECTORY/SIZE.png)
#include "field.h"
#include "platform/BitmapFiles.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace quellet;

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIRECTORY SIZE...\n", argv[0]);
        return 2;
    }
    // Filled shapes of a few blobs, the frame centred in a square.
    BuildFalloffTable();
    BlobSet = {{{18, 16, 1, 1}, {26, 22, 1, 1}, {58, 14, 1, 1}, {64, 20, 1, 1},
                {40, 44, 1, 1}, {46, 40, 1, 1}, {14, 48, 1, 1}, {68, 50, 1, 1}}};
    TBitmap frame(FieldWidth, FieldHeight);
    RenderFrame(frame, TDrawMode::Solid);
    TBitmap square(FieldWidth, FieldWidth);
    const int top = (FieldWidth - FieldHeight) / 2;
    for (int y = 0; y < FieldHeight; ++y) std::copy(frame.ScanLine(y), frame.ScanLine(y) + FieldWidth, square.ScanLine(top + y));
    for (int i = 2; i < argc; ++i) {
        const int size = std::stoi(argv[i]);
        TBitmap icon(size, size);
        SmoothStretchDraw(icon, square);
        if (!SaveBitmapToFile(icon, std::string(argv[1]) + "/" + argv[i] + ".png")) return 1;
    }
    return 0;
}
