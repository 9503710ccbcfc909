#include "textstream/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

namespace talverin {
namespace {

// A default-constructed view has no data pointer; the sanitizer build stops on any library call
// that is handed one.
TEST(Console, PrintsAnEmptyTextWithoutTouchingTheStream) {
    printText(std::string_view{});
    printText("");
    EXPECT_EQ(std::ferror(stdout), 0);
}

// Explorer starts a console program in a window of its own, the only process on it; a Command
// Prompt, PowerShell or a script shares its console with the program; redirected streams are no
// console at all.
struct ConsoleCase {
    const char* startedBy;
    ConsoleSharing console;
    bool waits;
};

const ConsoleCase kConsoleCases[] = {
    {"Explorer (a double-click or a dropped file)", {1, true, true}, true},
    {"a Command Prompt or PowerShell", {2, true, true}, false},
    {"a batch file in a Command Prompt", {3, true, true}, false},
    {"Explorer, standard input redirected", {1, false, true}, false},
    {"Explorer, standard output redirected", {1, true, false}, false},
    {"Explorer, both redirected", {1, false, false}, false},
    {"a shell, standard output redirected", {2, true, false}, false},
    {"no console at all (a service, a pipe, POSIX)", {0, false, false}, false},
};

TEST(Console, WaitsForEnterOnlyInAConsoleWindowOfItsOwn) {
    for (const ConsoleCase& entry : kConsoleCases) {
        EXPECT_EQ(waitsForEnterAtEnd(entry.console), entry.waits) << entry.startedBy;
    }
}

#ifndef _WIN32
// A terminal belongs to the shell that started the program, whatever the program's streams are.
TEST(Console, NeverWaitsOnPosix) {
    EXPECT_FALSE(waitsForEnterAtEnd(examineConsole()));
}
#endif

} // namespace
} // namespace talverin
