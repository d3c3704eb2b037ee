// harvix: the window. The first command-line argument, when given, is a log file to extract.

#include "ui/window/AppMain.h"

int main(int argc, char** argv)
{
    return harvix::RunApp(argc, argv);
}
