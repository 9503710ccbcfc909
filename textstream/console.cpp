#include "textstream/console.h"

#include <cstdio>
#include <cstdlib>

namespace talverin {

void printText(std::string_view text) {
    // An empty view may hold no data pointer at all, and fwrite must never be given a null one.
    if (text.empty()) {
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
}

int finishProcess(ExitStatus status) {
    bool outputLost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (outputLost && status == ExitStatus::Success) {
        return static_cast<int>(ExitStatus::FileFailure);
    }
    return static_cast<int>(status);
}

void exitProcess(ExitStatus status) {
    std::exit(finishProcess(status));
}

} // namespace talverin
