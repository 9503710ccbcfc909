// hold_file FILE READY MILLISECONDS [PATTERN]: another program that holds FILE open without sharing
// it, as a spreadsheet holds the file it shows. It opens FILE with share mode 0, creates the file
// READY to say that it holds it, and closes FILE MILLISECONDS later; with PATTERN, MILLISECONDS
// after the first entry that matches PATTERN (such as a program's temporary file) appears. Exit
// status 0 when FILE was held, 1 on a wrong command line, 2 when FILE could not be opened.
#include "support/windows_api.h"

#include <cwchar>

namespace {

constexpr DWORD kLongestWaitForPattern = 60000; // milliseconds

bool exists(const wchar_t* pattern) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::FindClose(search);
    return true;
}

void awaitEntry(const wchar_t* pattern) {
    const ULONGLONG start = ::GetTickCount64();
    while (!exists(pattern) && ::GetTickCount64() - start < kLongestWaitForPattern) {
        ::Sleep(1);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 && argc != 5) {
        return 1;
    }
    const HANDLE held = ::CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        return 2;
    }
    const HANDLE ready = ::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    ::CloseHandle(ready);
    if (argc == 5) {
        awaitEntry(argv[4]);
    }
    ::Sleep(static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    ::CloseHandle(held);
    return 0;
}
