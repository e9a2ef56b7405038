// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ParentConsole.h"

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <string>
#include <string_view>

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

// The console the program attached to, for WriteConsoleW, which needs a handle with read access
// as well (the C library's stream on "CONOUT$" can only write); null where none was attached.
HANDLE s_console = nullptr;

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
    if (!output) {
        reopenOnConsole(stdout);
        s_console =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    if (!errors)
        reopenOnConsole(stderr);
}

bool writeStandardOutput(std::string_view text)
{
    std::fflush(stdout);
    const HANDLE handle = s_console != nullptr && s_console != INVALID_HANDLE_VALUE
                              ? s_console
                              : reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(length), &written, nullptr) &&
           written == static_cast<DWORD>(length);
}

std::string installedGuide()
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    // A longer path than the buffer is cut to its size: try again with a larger one.
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
               path.size() &&
           path.size() < 32768)
        path.resize(path.size() * 2);
    path.resize(length);
    path.erase(path.find_last_of(L'\\') + 1);
    path += L"teachers.html";
    const int size = static_cast<int>(path.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), size, text.data(), bytes, nullptr, nullptr);
    return text;
}

} // namespace kalvetra
