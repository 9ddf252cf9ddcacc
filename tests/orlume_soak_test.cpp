/*
 * Runs the shared soak on the viewer that Orlume describes.
 */
#include "orlume_viewer.h"
#include "viewer_soak.h"

using namespace orlume;

namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Orlume, ViewerSoak, Orlume);

} // namespace
