#include "about.h"
#include "platform/ScreensaverProgram.h"
#include "saver.h"

// The screensaver program that frameworks start: the saver mode alone, in
// a program that loads no toolkit, so that it starts and draws at once and
// takes little memory (a framework starts one for each monitor, and again
// at each change of program).
int main(int argc, char* argv[])
{
    const TProgramAbout about{
        .Name = quellet::ProgramName,
        .Version = METABALLS_VERSION,
        .Summary = quellet::ProgramSummary,
        .Options = quellet::SaverOptions(),
    };
    return RunScreensaverProgram(argc, argv, about, quellet::RunAsSaver);
}
