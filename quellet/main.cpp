/*
 * Runs the viewer as a screensaver or in its own window: the command line is read first, then the
 * saver mode may take over, and only when neither yields an exit status does the toolkit start and
 * show the main form.
 */
#include "about.h"
#include "blobs_fast.h"
#include "platform/Application.h"
#include "platform/CommandLine.h"
#include "saver.h"

using namespace quellet;

namespace {

const TProgramAbout About{
    .Name = ProgramName,
    .Version = METABALLS_VERSION,
    .Summary = ProgramSummary,
    .Description = "In its window, START (or Space) scatters eight fresh blobs and animates them at up "
                   "to ten frames a second, enlarged four times; pressed again, it starts over with a "
                   "fresh set. \"Solid Color\" (Tab to it, Space toggles it) fills the shapes instead of "
                   "outlining them. Escape stops the animation and keeps the last frame. Closing the "
                   "window ends the program.",
    .Options = SaverOptions(),
};

} // namespace

int main(int argc, char* argv[])
{
    TCommandLine commandLine(About);
    // Tests whether a status is present, not its value, so 0 ends the program here too.
    if (const auto status = commandLine.Read(argc, argv)) return *status;
    if (const auto status = RunAsSaver(commandLine)) return *status;

    Application.Initialize(argc, argv, commandLine);
    Application.MainFormOnTaskbar = true;
    Application.CreateForm(Form1);
    Application.Run();
    return 0;
}
