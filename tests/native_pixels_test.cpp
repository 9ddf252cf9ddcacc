// Frame pixels in the layouts of the true-colour visuals X servers offer.
#include "platform/NativePixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The layouts of the true-colour visuals X servers offer.
constexpr TPixelLayout Rgb24{0xFF0000, 0x00FF00, 0x0000FF, 24, 32};
// The masks equal Rgb24's, but the depth of 32 leaves eight bits outside them, which the
// conversion must set: black becomes 0xFF000000 here and 0x000000 in Rgb24.
constexpr TPixelLayout Argb32{0xFF0000, 0x00FF00, 0x0000FF, 32, 32};
constexpr TPixelLayout Rgb565{0xF800, 0x07E0, 0x001F, 16, 16};
constexpr TPixelLayout Rgb555{0x7C00, 0x03E0, 0x001F, 15, 16};
constexpr TPixelLayout Rgb30{0x3FF00000, 0x000FFC00, 0x000003FF, 30, 32};
constexpr TPixelLayout Bgr24{0x0000FF, 0x00FF00, 0xFF0000, 24, 32};

// The frame pixel is 0xAARRGGBB and opaque in each case below; native is the exact word expected,
// bits outside the masks included.
struct PixelCase {
    const char* name;
    TPixelLayout layout;
    TPixel frame;
    std::uint32_t native;
};

void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }

class NativePixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(NativePixels, KeepBlackWhiteAndGreysAndAreOpaque)
{
    const PixelCase c = GetParam();
    ASSERT_TRUE(Convertible(c.layout));
    EXPECT_EQ(NativePixel(c.frame, c.layout), c.native) << std::hex << NativePixel(c.frame, c.layout);
}

// Narrow channels keep their top bits. For Rgb565Grey, 0x80 gives 0x10 in five bits and 0x20 in
// six, so the pixel is 0x8000 + 0x0400 + 0x0010 = 0x8410. White must fill each mask whole, or it
// would come out as a grey.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NativePixels,
    ::testing::Values(PixelCase{"Rgb24Grey", Rgb24, 0xFF9F9F9F, 0x9F9F9F}, PixelCase{"Rgb24Colour", Rgb24, 0xFF123456, 0x123456},
                      PixelCase{"Argb32Black", Argb32, 0xFF000000, 0xFF000000},
                      PixelCase{"Argb32White", Argb32, 0xFFFFFFFF, 0xFFFFFFFF},
                      PixelCase{"Rgb565Black", Rgb565, 0xFF000000, 0x0000}, PixelCase{"Rgb565White", Rgb565, 0xFFFFFFFF, 0xFFFF},
                      PixelCase{"Rgb565Grey", Rgb565, 0xFF808080, 0x8410}, PixelCase{"Rgb555White", Rgb555, 0xFFFFFFFF, 0x7FFF},
                      PixelCase{"Rgb30White", Rgb30, 0xFFFFFFFF, 0x3FFFFFFF},
                      // Widened by repeating the top bits: 0x80 becomes 0x202, which reads back as 0x80.
                      PixelCase{"Rgb30Grey", Rgb30, 0xFF808080, 0x20280A02}, PixelCase{"Bgr24Colour", Bgr24, 0xFF123456, 0x563412}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NativePixelLayouts, AreRefusedWhenTheConversionCannotHoldThem)
{
    EXPECT_FALSE(Convertible({0, 0, 0, 8, 8})) << "a palette";
    // The masks and depth are Rgb24's, so the pixel size alone must cause the refusal.
    EXPECT_FALSE(Convertible({0xFF0000, 0x00FF00, 0x0000FF, 24, 24})) << "packed 24-bit pixels";
    EXPECT_FALSE(Convertible({0xFF0000, 0xFF0000, 0x0000FF, 24, 32})) << "masks that overlap";
    // Red holds bits 12 to 15 and 20 to 23 with nothing between, so no single shift can place it.
    EXPECT_FALSE(Convertible({0xF0F000, 0x000F00, 0x0000FF, 24, 32})) << "a mask with a gap";
    // Red lies in bits 16 to 20, above the 16 bits a pixel has.
    EXPECT_FALSE(Convertible({0x1F0000, 0x00F800, 0x0007FF, 16, 16})) << "a mask beyond the depth";
}

} // namespace
