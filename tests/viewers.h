#pragma once

#include "frame_check.h"

#include <ostream>

// A viewer under test: its name, its window program, its screensaver program
// (the one frameworks start) and the frame it draws. The programs' paths
// come from the build.
struct TViewerUnderTest {
    const char* name;
    const char* path;
    const char* saverPath;
    TFrameKind kind;
    bool Fast() const { return kind == TFrameKind::Fast; }
};

inline constexpr TViewerUnderTest Orlume{"orlume", ORLUME_PATH, ORLUME_HACK_PATH, TFrameKind::Smooth};
inline constexpr TViewerUnderTest Quellet{"quellet", QUELLET_PATH, QUELLET_HACK_PATH, TFrameKind::Fast};
inline constexpr TViewerUnderTest Viewers[] = {Orlume, Quellet};

inline void PrintTo(const TViewerUnderTest& viewer, std::ostream* out) { *out << viewer.name; }

// Which of a viewer's programs a case starts.
enum class TProgramKind { Window, Screensaver };

inline const char* PathOf(const TViewerUnderTest& viewer, TProgramKind program)
{
    return program == TProgramKind::Screensaver ? viewer.saverPath : viewer.path;
}
