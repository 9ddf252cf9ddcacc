#pragma once

#include "form_fixture.h"
#include "platform/testing/LiveBitmaps.h"
#include "soak_rss.h"

// The soak both viewers' windows go through, written once over the
// description each viewer gives (see viewer_behaviour.h), with its number
// of frames, START pressed every so many, and what else it does on a frame.
template <typename Viewer>
class ViewerSoak : public ViewerFixture<typename Viewer::Form, Viewer::MainForm, Viewer::Stop> {};

TYPED_TEST_SUITE_P(ViewerSoak);

// Resident memory stays within 1 MiB of what it was after a warm-up.
TYPED_TEST_P(ViewerSoak, FramesWithStartsKeepMemoryFlat)
{
    long afterWarmUp = 0;
    long atEnd = 0;
    StepCounter steps(TypeParam::Blobs());
    int frames = 0;
    this->Animate(
        [&](int) {
            frames = steps.Watch();
            if (frames == 100 && afterWarmUp == 0) afterWarmUp = ResidentKiB();
            if (frames % TypeParam::FramesBetweenStarts == 0 && frames > 0) this->ClickStart();
            TypeParam::DuringSoak(frames);
            if (frames >= TypeParam::SoakFrames && atEnd == 0) {
                atEnd = ResidentKiB();
                this->PressEscape();
            }
        },
        4 * TypeParam::SoakFrames);
    EXPECT_GE(frames, TypeParam::SoakFrames);
    EXPECT_LE(atEnd - afterWarmUp, 1024) << "resident memory went from " << afterWarmUp << " KiB to " << atEnd;
    EXPECT_EQ(LiveBitmaps(), 0);
}

REGISTER_TYPED_TEST_SUITE_P(ViewerSoak, FramesWithStartsKeepMemoryFlat);
