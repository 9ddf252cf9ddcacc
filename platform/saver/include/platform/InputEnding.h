#pragma once

// When an overlay that shows until the first input is to end: at a key
// press, a button press, a touch, or a pointer that moved more than a few
// pixels from where it was first seen; a jitter of a pixel or two, as a
// mouse on a desk gives, does not end it. Positions are in whole pixels of
// one surface or screen; where the pointer comes into another, it is seen
// there anew.
class TInputEnding {
public:
    // A pointer this far from where it was first seen, on either axis, has not moved.
    static constexpr int StillWithin = 4;

    // A key, button or touch pressed; releases and modifiers are no input.
    void Pressed() { ended_ = true; }
    // The pointer came into the surface at this position, or was first told of.
    void PointerEntered(int x, int y);
    void PointerMoved(int x, int y);
    bool Ended() const { return ended_; }

private:
    bool anchored_ = false;
    int anchorX_ = 0;
    int anchorY_ = 0;
    bool ended_ = false;
};
