// Draws the program's icon with its own field code, at every size given.
// Usage: orlume_icon DIRECTORY SIZE... (writes DIRECTORY/SIZE.png)
#include "field.h"
#include "platform/BitmapFiles.h"

#include <cstdio>
#include <string>

using namespace orlume;

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIRECTORY SIZE...\n", argv[0]);
        return 2;
    }
    // A few blobs merging, with their bands, off the field's edges.
    BlobSet = {{{78, 82, 1, 1, 63}, {122, 112, 1, 1, 60}, {92, 128, 1, 1, 50}, {140, 62, 1, 1, 44},
                {60, 140, 1, 1, 36}, {108, 92, 1, 1, 40}, {160, 150, 1, 1, 30}, {40, 50, 1, 1, 26}}};
    TBitmap frame(FieldSize, FieldSize);
    RenderFrame(frame);
    for (int i = 2; i < argc; ++i) {
        const int size = std::stoi(argv[i]);
        TBitmap icon(size, size);
        SmoothStretchDraw(icon, frame);
        if (!SaveBitmapToFile(icon, std::string(argv[1]) + "/" + argv[i] + ".png")) return 1;
    }
    return 0;
}
