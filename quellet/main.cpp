#include "blobs_fast.h"
#include "platform/Application.h"

int main(int argc, char* argv[])
{
    Application.Initialize(argc, argv);
    Application.MainFormOnTaskbar = true;
    Application.CreateForm(Form1);
    Application.Run();
    return 0;
}
