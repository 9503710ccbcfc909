// The Windows process runner: CreateProcessW with the program's standard output and standard error
// on pipes, and standard input on NUL.
#include "support/program_run.h"

#include "support/windows_api.h"

#include <array>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace talverin::test_support {
namespace {

// The tests' texts are UTF-8, whatever the test program's own code page.
std::wstring fromUtf8(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

// One argument quoted so that the C runtime's command-line parser gives it back unchanged:
// backslashes are doubled only before a quote and before the closing quote.
void appendQuoted(std::wstring& commandLine, const std::wstring& argument) {
    if (!commandLine.empty()) {
        commandLine += L' ';
    }
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        commandLine += argument;
        return;
    }
    commandLine += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        commandLine.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        commandLine += c;
    }
    commandLine.append(2 * backslashes, L'\\');
    commandLine += L'"';
}

class Pipe {
public:
    Pipe() {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!::CreatePipe(&read_, &write_, &inherited, 0) ||
            !::SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        closeWriteEnd();
        ::CloseHandle(read_);
    }
    HANDLE writeEnd() const { return write_; }
    void closeWriteEnd() {
        if (write_ != nullptr) {
            ::CloseHandle(write_);
            write_ = nullptr;
        }
    }
    // Everything until the program's end closes the pipe.
    std::string readAll() const {
        std::string text;
        std::array<char, 65536> chunk;
        DWORD count = 0;
        while (::ReadFile(read_, chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr) &&
               count > 0) {
            text.append(chunk.data(), count);
        }
        return text;
    }

private:
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
};

// An exception code such as an access violation (0xC0000005), not a status the program chose.
constexpr DWORD kFirstExceptionCode = 0xC0000000;

} // namespace

ProgramRun runProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder) {
    std::wstring commandLine;
    appendQuoted(commandLine, program.wstring());
    for (const auto& argument : arguments) {
        appendQuoted(commandLine, fromUtf8(argument));
    }

    Pipe out;
    Pipe err;
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE nothing = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = out.writeEnd();
    startup.hStdError = err.writeEnd();
    PROCESS_INFORMATION process{};
    const std::wstring folder = workingFolder.wstring();
    // Under Wine, on a busy machine, CreateProcessW now and then fails with ERROR_INTERNAL_ERROR
    // and works a moment later: such a start is tried again, a few times.
    constexpr int kStartAttempts = 5;
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   folder.c_str(), &startup, &process);
        error = started ? 0 : ::GetLastError();
        if (started || error != ERROR_INTERNAL_ERROR) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ::CloseHandle(nothing);
    out.closeWriteEnd();
    err.closeWriteEnd();
    if (!started) {
        throw std::runtime_error("CreateProcessW failed with error " + std::to_string(error));
    }

    ProgramRun run;
    std::thread errors([&] { run.errors = err.readAll(); });
    run.output = out.readAll();
    errors.join();

    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    run.exitStatus = status >= kFirstExceptionCode ? -1 : static_cast<int>(status);
    return run;
}

} // namespace talverin::test_support
