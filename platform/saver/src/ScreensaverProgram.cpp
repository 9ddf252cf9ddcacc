/*
 * Hands the parsed command line to the saver and returns the first status that reading or running
 * gives, or a refusal when neither gives one.
 */
#include "platform/ScreensaverProgram.h"

int RunScreensaverProgram(int argc, char** argv, TProgramAbout about, std::optional<int> (*runAsSaver)(const TCommandLine&))
{
    about.Description = "This is the screensaver program that screensaver frameworks start: it draws into a "
                        "window another program owns, which --root or --window-id names, and ends on "
                        "SIGTERM, SIGINT or SIGHUP or when that window goes. The viewer with a window of its "
                        "own is /usr/bin/" + about.Name + ".";
    // Moves from about, so the description, which is built from its Name, must be complete before
    // this.
    TCommandLine commandLine(std::move(about));
    if (const auto status = commandLine.Read(argc, argv)) return *status;
    if (const auto status = runAsSaver(commandLine)) return *status;
    return commandLine.Refuse("this program has no window of its own to open: give --root, --window-id ID, --background or --overlay");
}
