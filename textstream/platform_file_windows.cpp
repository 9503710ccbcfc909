// The Windows side of the platform's files, on the Win32 API. A FileHandle holds a C runtime
// descriptor over the file's Win32 handle; every read and write goes straight to the handle, in
// binary, so the line ends are the text streams' own business.
//
// Names arrive in the process code page, which the programs' manifest sets to UTF-8, and are
// opened through the wide-character API, so a name beyond ASCII opens as it does on Linux.
#include "textstream/platform_file.h"

#include "textstream/name_pattern.h"

#ifndef NOMINMAX // std::min, not the macro (the C++ library may have asked already)
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <string_view>
#include <utility>
#include <vector>

namespace talverin {
namespace {

// Other programs may read, write, rename or remove a file while it is open here, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take a 32-bit count; larger requests go in pieces.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;
// Another program that holds a file open without sharing it (the points file open in a
// spreadsheet, a virus scanner or an indexer looking at a file just written) makes a move onto that
// file, or its move or removal, fail for as long as it holds it, which is often only a moment. Each
// is tried again after each of these growing pauses, in milliseconds: about a second in all, as
// Git for Windows does for its renames.
constexpr DWORD kPausesWhileHeld[] = {10, 20, 40, 80, 160, 320, 400};
// Paths this long or longer are opened in their \\?\ form (a folder's path must leave room for a
// short file name below MAX_PATH).
constexpr DWORD kLongPath = MAX_PATH - 12;

std::wstring fromProcessCodePage(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

// `text` in the code page `codePage`: CP_ACP, the process code page, or CP_UTF8.
std::string toCodePage(std::wstring_view text, UINT codePage) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

bool startsWith(const std::wstring& text, std::wstring_view prefix) {
    return std::wstring_view(text).starts_with(prefix);
}

// The name as the wide-character API takes it. A name whose full path is too long for MAX_PATH is
// given as its full path in the \\?\ form, which has no such limit, so that names of any length
// open.
std::wstring wideName(const std::string& name) {
    std::wstring wide = fromProcessCodePage(name);
    if (wide.empty() || startsWith(wide, LR"(\\?\)") || startsWith(wide, LR"(\\.\)")) {
        return wide;
    }
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed < kLongPath) {
        return wide;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return wide;
    }
    full.resize(length);
    if (startsWith(full, LR"(\\)")) {
        return LR"(\\?\UNC\)" + full.substr(2); // \\server\share\...
    }
    return LR"(\\?\)" + full;
}

// What the system reports while another program holds a file open without sharing it.
bool isHeldElsewhere(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Runs `attempt`, a system call that tells why it failed through GetLastError, and runs it again
// after each pause while another program holds the file; GetLastError then tells why the last try
// failed.
template <typename Attempt>
bool tryWhileHeld(Attempt attempt) {
    for (const DWORD pause : kPausesWhileHeld) {
        if (attempt()) {
            return true;
        }
        if (!isHeldElsewhere(::GetLastError())) {
            return false;
        }
        ::Sleep(pause);
    }
    return attempt();
}

bool moveFile(const std::string& from, const std::string& to, DWORD flags) {
    const std::wstring source = wideName(from);
    const std::wstring target = wideName(to);
    return tryWhileHeld([&] { return ::MoveFileExW(source.c_str(), target.c_str(), flags) != 0; });
}

// GetLastError stays as CreateFileW leaves it: the wide name is freed afterwards, and HeapFree sets
// it only when it fails.
HANDLE openHandle(const std::string& name, DWORD access, DWORD disposition, DWORD flags) {
    return ::CreateFileW(wideName(name).c_str(), access, kShareAll, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

HANDLE handleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

std::optional<FileHandle> adopt(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_TOO_MANY_OPEN_FILES); // the C runtime's table of descriptors is full
        return std::nullopt;
    }
    return FileHandle(descriptor);
}

// Files on a disk have an identity; devices, pipes and consoles have none.
std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

bool isPlainFile(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    constexpr DWORD kNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & kNotPlain) == 0;
}

// The temporary file that a console interrupt removes, in the form the wide-character API takes,
// guarded by a lock that the handler (which runs on a thread of its own) takes too.
SRWLOCK removalLock = SRWLOCK_INIT;
std::wstring removalName;

// Ctrl-C, Ctrl-Break, and the closing of the console window (or the user's logging off, or the
// system's shutdown). The lock stays taken: the program is about to end, and must not place the
// file meanwhile. FALSE hands the event on to the default handler, which ends the program as it
// would have.
BOOL WINAPI removeTemporaryFileAndEnd(DWORD) {
    ::AcquireSRWLockExclusive(&removalLock);
    if (!removalName.empty()) {
        ::DeleteFileW(removalName.c_str()); // the file is open with FILE_SHARE_DELETE
    }
    return FALSE;
}

// A handle closed when it goes out of scope.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() {
        if (isOpen()) {
            ::CloseHandle(handle_);
        }
    }
    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// --- Wildcards, which the Windows shells leave to the program ---------------------------------

// Two names compared as the file system compares them: letter case ignored, nothing else folded.
int compareNames(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE);
}

// The name's UTF-16 units as the portable code takes them (wchar_t is UTF-16 on Windows).
std::u16string utf16Of(std::wstring_view name) {
    return std::u16string(name.begin(), name.end());
}

// Two characters of names (each one unit or a surrogate pair) compared as the file system
// compares names.
bool sameNameCharacter(std::u16string_view a, std::u16string_view b) {
    return compareNames(std::wstring(a.begin(), a.end()), std::wstring(b.begin(), b.end())) ==
           CSTR_EQUAL;
}

// The files (not folders) of `folder` ("" for the working folder) whose names match `pattern`.
std::vector<std::wstring> filesMatching(const std::string& folder, std::u16string_view pattern) {
    std::vector<std::wstring> matches;
    WIN32_FIND_DATAW entry;
    // Every entry, matched here: the system's own matching also takes short 8.3 names and old
    // rules (*.grc would find a.grcx), which no user expects.
    const HANDLE search = ::FindFirstFileExW(wideName(folder + "*").c_str(), FindExInfoBasic,
                                             &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return matches;
    }
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            matchesNamePattern(utf16Of(entry.cFileName), pattern, sameNameCharacter)) {
            matches.emplace_back(entry.cFileName);
        }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return matches;
}

} // namespace

SystemError lastSystemError() {
    return {::GetLastError()};
}

std::string describeSystemError(SystemError error) {
    wchar_t* message = nullptr;
    constexpr DWORD kFromSystem =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD length = ::FormatMessageW(kFromSystem, nullptr, error.code, 0,
                                          reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length == 0) {
        return "Unknown error " + std::to_string(error.code);
    }
    std::wstring_view text(message, length);
    // The system's messages are sentences, each with its full stop and a line end.
    while (!text.empty() &&
           std::wstring_view(L". \r\n").find(text.back()) != std::wstring_view::npos) {
        text.remove_suffix(1);
    }
    std::string described = toCodePage(text, CP_UTF8);
    ::LocalFree(message);
    return described;
}

std::vector<std::string> expandWildcards(const std::string& name) {
    const std::size_t nameStart = fileNameStart(name);
    const std::wstring pattern = fromProcessCodePage(name.substr(nameStart));
    if (pattern.find_first_of(L"*?") == std::wstring::npos) {
        return {name};
    }
    const std::string folder = name.substr(0, nameStart);
    std::vector<std::wstring> matches = filesMatching(folder, utf16Of(pattern));
    if (matches.empty()) {
        return {name};
    }
    // In name order, letter case ignored as the file system ignores it; names that differ only in
    // case (in a folder that tells them apart) in the order of their code units.
    std::sort(matches.begin(), matches.end(), [](const std::wstring& a, const std::wstring& b) {
        const int order = compareNames(a, b);
        return order == CSTR_LESS_THAN || (order == CSTR_EQUAL && a < b);
    });
    std::vector<std::string> names;
    names.reserve(matches.size());
    for (const std::wstring& match : matches) {
        names.push_back(folder + toCodePage(match, CP_ACP));
    }
    return names;
}

std::ptrdiff_t FileHandle::readSome(char* data, std::size_t size) {
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min(size, kLargestTransfer));
    if (!::ReadFile(handleOf(descriptor_), data, wanted, &count, nullptr)) {
        // A pipe whose writer has closed it has simply ended.
        return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<std::ptrdiff_t>(count);
}

bool FileHandle::writeAll(std::string_view data) {
    while (!data.empty()) {
        DWORD count = 0;
        const auto piece = static_cast<DWORD>(std::min(data.size(), kLargestTransfer));
        if (!::WriteFile(handleOf(descriptor_), data.data(), piece, &count, nullptr)) {
            return false;
        }
        if (count == 0) {
            ::SetLastError(ERROR_SUCCESS); // no byte taken and no error: no reason to give
            return false;
        }
        data.remove_prefix(count);
    }
    return true;
}

bool FileHandle::writeAll(std::string_view first, std::string_view second) {
    return writeAll(first) && writeAll(second);
}

bool FileHandle::closeDescriptor(int descriptor) {
    return ::_close(descriptor) == 0;
}

std::optional<FileIdentity> FileHandle::identity() const {
    return identityOfHandle(handleOf(descriptor_));
}

std::optional<FileHandle> FileHandle::duplicate() const {
    const int copy = ::_dup(descriptor_);
    if (copy < 0) {
        return std::nullopt;
    }
    return FileHandle(copy);
}

bool FileHandle::takePermissionsOf(const std::string&) {
    return true; // a new file takes its folder's access rules, as the file it replaces did
}

FileHandle::LinkOutcome FileHandle::linkAs(const std::string&) const {
    return LinkOutcome::Failed; // Windows files always have a name (openUnnamedFile)
}

std::optional<FileHandle> openForReading(const std::string& name) {
    // With backup semantics a folder opens too, and its reads fail, as on POSIX.
    return adopt(openHandle(name, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
}

std::optional<FileHandle> openForWriting(const std::string& name) {
    return adopt(openHandle(name, GENERIC_WRITE, CREATE_ALWAYS, 0));
}

CreateResult createNewFile(const std::string& name) {
    // CREATE_NEW fails on any existing entry; with FILE_FLAG_OPEN_REPARSE_POINT a link is that
    // entry itself, even when it dangles, and is never followed to create its target.
    HANDLE handle = openHandle(name, GENERIC_WRITE, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT);
    if (auto file = adopt(handle)) {
        return {CreateOutcome::Created, std::move(*file)};
    }
    const DWORD error = ::GetLastError();
    const bool exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                        ::GetFileAttributesW(wideName(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    ::SetLastError(error); // the creation's reason, not the look that followed it
    return {exists ? CreateOutcome::AlreadyExists : CreateOutcome::Failed, FileHandle()};
}

std::optional<FileIdentity> identityOfName(const std::string& name) {
    ScopedHandle file(
        openHandle(name, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    if (!file.isOpen()) {
        return std::nullopt;
    }
    return identityOfHandle(file.get());
}

void discardIncompleteOutput(const std::string& name, const FileIdentity& written) {
    {
        // The entry itself, not what a link leads to; marked for deletion through the very handle
        // that was checked, so no file that has since replaced it is removed.
        ScopedHandle entry(openHandle(name, DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS));
        if (entry.isOpen() && isPlainFile(entry.get()) &&
            identityOfHandle(entry.get()) == written) {
            FILE_DISPOSITION_INFO disposition{TRUE};
            ::SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition,
                                         sizeof disposition);
            return;
        }
    }
    // Reached through a link: removing the link would leave the half-written file behind.
    ScopedHandle target(openHandle(name, GENERIC_WRITE, OPEN_EXISTING, 0));
    if (target.isOpen() && isPlainFile(target.get()) && identityOfHandle(target.get()) == written) {
        ::SetEndOfFile(target.get()); // a new handle stands at offset 0: the file is emptied
    }
}

OutputTarget examineOutput(const std::string& name) {
    // The entry itself: a link (a reparse point) is written through directly, as before.
    ScopedHandle entry(openHandle(name, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS));
    if (!entry.isOpen()) {
        const DWORD error = ::GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {name, missing ? OutputTarget::State::Missing : OutputTarget::State::NotAFile, {}};
    }
    if (!isPlainFile(entry.get())) {
        return {name, OutputTarget::State::NotAFile, {}};
    }
    // Whether the user may write it: the read-only attribute or the file's access rules. Another
    // program that holds it open without sharing it may let it go before the output is finished,
    // and replaceFile waits a moment for that.
    ScopedHandle writable(openHandle(name, GENERIC_WRITE, OPEN_EXISTING, 0));
    const SystemError refusal = writable.isOpen() ? SystemError{} : lastSystemError();
    if (writable.isOpen() || refusal.code == ERROR_SHARING_VIOLATION) {
        return {name, OutputTarget::State::WritableFile, {}};
    }
    return {name, OutputTarget::State::ReadOnlyFile, refusal};
}

bool entryExists(const std::string& name) {
    return ::GetFileAttributesW(wideName(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<FileHandle> openUnnamedFile(const std::string&) {
    return std::nullopt; // every file has a name; the console handler removes the temporary one
}

bool replaceFile(const std::string& from, const std::string& to) {
    return moveFile(from, to, MOVEFILE_REPLACE_EXISTING);
}

PlaceOutcome placeWithoutReplacing(const std::string& from, const std::string& to) {
    if (moveFile(from, to, 0)) {
        return PlaceOutcome::Placed;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? PlaceOutcome::NameTaken
                                                                       : PlaceOutcome::Failed;
}

void removeFile(const std::string& name) {
    const std::wstring file = wideName(name);
    tryWhileHeld([&] { return ::DeleteFileW(file.c_str()) != 0; });
}

InterruptsHeld::InterruptsHeld() {
    ::AcquireSRWLockExclusive(&removalLock);
}

InterruptsHeld::~InterruptsHeld() {
    ::ReleaseSRWLockExclusive(&removalLock);
}

void removeOnInterrupt(const std::string& name) {
    static const bool installed = ::SetConsoleCtrlHandler(removeTemporaryFileAndEnd, TRUE) != 0;
    (void)installed;
    removalName = wideName(name);
}

void forgetRemovalOnInterrupt() {
    removalName.clear();
}

std::optional<bool> writeToConsoleWindow(std::string_view text) {
    static const HANDLE console = [] {
        const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
        DWORD mode = 0;
        return output != INVALID_HANDLE_VALUE && ::GetConsoleMode(output, &mode) ? output : nullptr;
    }();
    if (console == nullptr) {
        return std::nullopt;
    }
    // Each line end as text mode writes it, CR LF.
    std::wstring wide;
    for (wchar_t c : fromProcessCodePage(std::string(text))) {
        if (c == L'\n') {
            wide += L'\r';
        }
        wide += c;
    }
    DWORD written = 0;
    return ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) &&
           written == wide.size();
}

ConsoleSharing examineConsole() {
    DWORD processes[2]; // the count is what matters; a longer list is counted all the same
    DWORD mode = 0;
    return {::GetConsoleProcessList(processes, 2),
            ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0,
            ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0};
}

void waitForEnterOnConsole() {
    // Through the wide-character interface, whatever keys are typed; a console in its usual line
    // mode returns once Enter is pressed, with the line and its end.
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    wchar_t typed[64];
    DWORD count = 0;
    while (::ReadConsoleW(input, typed, 64, &count, nullptr) && count > 0) {
        if (std::wstring_view(typed, count).find_first_of(L"\r\n") != std::wstring_view::npos) {
            return;
        }
    }
}

} // namespace talverin
