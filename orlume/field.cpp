#include "field.h"

#include "platform/Random.h"

#include <cmath>

std::array<TBlob, BlobCount> BlobSet{};

namespace {

// Reverses a blob that overhangs either end of one axis and puts it back
// against that end, then advances it by one step.
void MoveAxis(std::int32_t& position, std::int32_t& velocity, std::int32_t radius)
{
    if (position + radius > FieldSize) {
        velocity = -velocity;
        position = FieldSize - radius;
    }
    if (position - radius < 0) {
        velocity = -velocity;
        position = radius;
    }
    position += velocity;
}

} // namespace

void SeedBlobs()
{
    Randomize();
    for (TBlob& blob : BlobSet) {
        blob.X = Random(FieldSize);
        blob.Y = Random(FieldSize);
        blob.R = Random(MaxRadius - MinRadius + 1) + MinRadius;
        blob.VX = Random(MaxSpeed) + 1;
        blob.VY = Random(MaxSpeed) + 1;
    }
}

int ShadeAt(int x, int y)
{
    int level = 0;
    for (const TBlob& blob : BlobSet) {
        const double dx = blob.X - x;
        const double dy = blob.Y - y;
        const int d = static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
        int contribution = 0;
        if (d <= blob.R) {
            const double t = static_cast<double>(d) / blob.R;
            const double falloff = 1.0 - t * t;
            contribution = static_cast<int>(std::lround(FullContribution * falloff * falloff));
        }
        level = (level + contribution) % GreyLevels;
    }
    return level;
}

void RenderFrame(TBitmap& frame)
{
    for (int y = 0; y < FieldSize; ++y)
        for (int x = 0; x < FieldSize; ++x) frame.Canvas.Pixels[x][y] = ShadeAt(x, y) * GreyStep;
}

void MoveBlobs()
{
    for (TBlob& blob : BlobSet) {
        MoveAxis(blob.X, blob.VX, blob.R);
        MoveAxis(blob.Y, blob.VY, blob.R);
    }
}
