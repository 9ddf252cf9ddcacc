#include "about.h"
#include "platform/CommandLine.h"
#include "saver.h"

using namespace quellet;

// The screensaver program that frameworks start: the saver mode alone, in
// a program that loads no toolkit, so that it starts and draws at once and
// takes little memory (a framework starts one for each monitor, and again
// at each change of program).
namespace {

const TProgramAbout About{
    .Name = ProgramName,
    .Version = METABALLS_VERSION,
    .Summary = ProgramSummary,
    .Description = "This is the screensaver program that screensaver frameworks start: it draws into a "
                   "window another program owns, which --root or --window-id names, and ends on "
                   "SIGTERM, SIGINT or SIGHUP or when that window goes. The viewer with a window of its "
                   "own is /usr/bin/quellet.",
    .Options = SaverOptions(),
};

} // namespace

int main(int argc, char* argv[])
{
    TCommandLine commandLine(About);
    if (const auto status = commandLine.Read(argc, argv)) return *status;
    if (const auto status = RunAsSaver(commandLine)) return *status;
    return commandLine.Refuse("this program draws only into a window another program owns: give --root or --window-id ID");
}
