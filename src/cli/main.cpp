// harvix-cli: the window's extraction in batch. Reads the files in order into one list and
// prints each address once, in first-seen order.

#include "cli/CliApp.h"

int main(int argc, char** argv)
{
    return harvix::RunCli(argc, argv);
}
