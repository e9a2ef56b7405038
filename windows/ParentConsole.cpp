// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ParentConsole.h"

#include <windows.h>

#include <cstdio>

namespace kalvetra {

namespace {

// Whether a standard stream already goes somewhere: a file or a pipe the program was started
// with, as in "Kalvetra.exe --help > help.txt".
bool goesSomewhere(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void reopenOnConsole(std::FILE* stream)
{
    if (std::freopen("CONOUT$", "w", stream) != nullptr)
        std::setvbuf(stream, nullptr, _IONBF, 0);
}

} // namespace

void useParentConsole()
{
    const bool output = goesSomewhere(STD_OUTPUT_HANDLE);
    const bool errors = goesSomewhere(STD_ERROR_HANDLE);
    // cmd does not wait for a GUI program: its prompt comes back at once and the text follows
    // it ("start /wait Kalvetra.exe --help" waits).
    if ((output && errors) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!output)
        reopenOnConsole(stdout);
    if (!errors)
        reopenOnConsole(stderr);
}

} // namespace kalvetra
