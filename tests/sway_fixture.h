#pragma once

// A sway session with two outputs, a viewer started in it, and the waits
// for what its outputs show.
#include "frame_check.h"
#include "saver_fixture.h"
#include "viewers.h"
#include "wayland_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// An output and its size in device pixels.
struct OutputUnderTest {
    const char* name;
    int width;
    int height;
};

inline constexpr OutputUnderTest Outputs[] = {{"HEADLESS-1", 1024, 768}, {"HEADLESS-2", 1280, 720}};

// A sway session, and a viewer started in it.
class SwayFixture {
protected:
    SwayFixture() = default;
    // A session whose configuration has these further lines.
    explicit SwayFixture(const std::string& furtherConfiguration) : sway_(furtherConfiguration) {}

    std::string SaidFile() const { return sway_.RuntimeDir() + "/viewer.stderr"; }
    std::string Said() const { return FileText(SaidFile()); }

    ChildProcess Start(const std::vector<std::string>& command) const
    {
        std::vector<std::string> line = sway_.Environment();
        line.insert(line.end(), command.begin(), command.end());
        return ChildProcess(line, -1, SaidFile());
    }

    // Waits until what the output shows passes the check, and returns it.
    Shot WaitForOutput(const OutputUnderTest& output, const std::function<std::string(const Shot&)>& wrong,
                       const ChildProcess& program) const
    {
        return WaitForPicture([&] { return sway_.Grab(output.name); }, wrong, program, [&] { return std::string(output.name) + ": " + Said(); });
    }

    static std::function<std::string(const Shot&)> FrameCheck(const TViewerUnderTest& viewer, const OutputUnderTest& output)
    {
        return [viewer, output](const Shot& shot) {
            if (shot.width != output.width || shot.height != output.height) return std::string("no picture of the output");
            return WhatIsWrongWithFrame(shot, viewer.kind, PlacementIn(viewer.kind, output.width, output.height));
        };
    }

    SwaySession sway_;
};

