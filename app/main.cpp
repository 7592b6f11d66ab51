/*
 * Hands the arguments on and makes the returned status the process's exit status.
 */
#include "app/Entry.h"

int main(int Argc, char** Argv)
{
    return Zelvane::FMXmain(Argc, Argv);
}
