#include "platform/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Runs the tests on Qt's offscreen platform unless another is asked for.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
