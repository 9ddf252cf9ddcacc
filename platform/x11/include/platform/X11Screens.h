#pragma once

#include "platform/SaverCommandLine.h"
#include "platform/SaverScreen.h"

#include <string>

// The saver's screens on X11, each showing one animation per monitor it
// spans (RandR's, or Xinerama's), or one in the whole window for a window
// within one monitor: each frame at the largest whole-number scale that
// fits its part, centred (offsets rounded down), in sharp blocks on black,
// in the window's own pixel format, only as much as the screen can show,
// drawn again at once when the window is exposed, resized or mapped.
// - The given window: one another program owns, as screensaver frameworks
//   hand one to the programs they run; its going away ends the saver.
// - The background: the desktop's, in a window of its own below every
//   other, in place of the background that runs on the screen, which ends;
//   a monitor whose part other windows cover whole is not wanted until
//   some of it shows again, and a desktop program's window that hides it
//   all is named once on standard error. Another background taking over
//   ends it. Asked to end the background, it ends the background and the
//   overlay that run and opens nothing: status 0 when one ended, else 1.
// - The overlay: a window of its own over every other, in place of the
//   overlay that runs, with the input focus and no grab, the focus back
//   where it was at its end; the first key press, button press or motion
//   of the pointer beyond a jitter ends it, and so does a grab of the
//   keyboard or the pointer by another client or a window out of the
//   window manager's hands over a whole monitor (a screen locker's).
//
// A display, screen or window that cannot be had, a window of no
// true-colour visual of 15 bits or more, or a keyboard or pointer another
// client holds for the overlay, is refused with status 1.
TSaverScreenOpening OpenX11Screen(const TSaverRequest& request);

// True for every request: X11's part serves whatever no other part does.
bool X11Serves(const TSaverRequest& request);
