/*
 * Runs the shared soak tests on the fast viewer, as the Quellet struct describes it.
 */
#include "quellet_viewer.h"
#include "viewer_soak.h"

using namespace quellet;

namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Quellet, ViewerSoak, Quellet);

} // namespace
