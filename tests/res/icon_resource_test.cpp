#include <QFile>
#include <QImage>
#include <QString>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct IconImage {
    const char* path;
    int size;
};

void PrintTo(const IconImage& image, std::ostream* os) { *os << image.path; }

class IconResource : public ::testing::TestWithParam<IconImage> {};

TEST_P(IconResource, is_compiled_in_at_its_size_with_transparent_corners)
{
    const IconImage& want = GetParam();
    ASSERT_TRUE(QFile(want.path).exists()) << want.path;

    const QImage image(want.path);
    ASSERT_FALSE(image.isNull()) << want.path;
    EXPECT_EQ(image.width(), want.size);
    EXPECT_EQ(image.height(), want.size);
    ASSERT_TRUE(image.hasAlphaChannel());
    // The tile has rounded corners: the corner pixel shows the desktop behind
    // it, the middle of the tile is solid.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(want.size / 2, want.size / 2)), 255);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconResource,
                         ::testing::Values(IconImage{":/icons/tavrix-16.png", 16},
                                           IconImage{":/icons/tavrix-32.png", 32},
                                           IconImage{":/icons/tavrix-48.png", 48}),
                         [](const ::testing::TestParamInfo<IconImage>& info) {
                             return "size_" + std::to_string(info.param.size);
                         });

}  // namespace
