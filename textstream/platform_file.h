// The one place where the package meets the operating system's files: opening, reading, writing,
// closing, file identity, the native line end, and the steps by which a finished output takes the
// place of its name. Everything above it works on bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talverin {

// The line end that text files get on this platform, what separates folders in a path, whether
// letter case tells names apart (not on Windows), and whether "/?" asks for help (on Windows,
// where "?" can stand in no file name, as its own programs take it).
#ifdef _WIN32
inline constexpr std::string_view kNativeLineEnd = "\r\n";
inline constexpr std::string_view kFolderSeparators = "\\/:"; // the last one ends a folder's part
inline constexpr bool kNamesIgnoreCase = true;
inline constexpr bool kSlashQuestionMarkAsksForHelp = true;
#else
inline constexpr std::string_view kNativeLineEnd = "\n";
inline constexpr std::string_view kFolderSeparators = "/";
inline constexpr bool kNamesIgnoreCase = false;
inline constexpr bool kSlashQuestionMarkAsksForHelp = false;
#endif

// Whether `name` ends in `extension` (such as ".grc"): byte for byte, or in any ASCII letter case
// where names ignore it, as on Windows (block1.GRC ends in .grc there).
inline bool endsInExtension(std::string_view name, std::string_view extension,
                            bool ignoringCase = kNamesIgnoreCase) {
    if (name.size() < extension.size()) {
        return false;
    }
    const std::string_view end = name.substr(name.size() - extension.size());
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (end[i] != extension[i] && !(ignoringCase && lower(end[i]) == lower(extension[i]))) {
            return false;
        }
    }
    return true;
}

// Where the file's own name begins in `path`: after its last folder separator, or at 0.
inline std::size_t fileNameStart(std::string_view path) {
    const auto separator = path.find_last_of(kFolderSeparators);
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// The names that one name typed on the command line stands for. On Windows, whose shells leave
// wildcards to the program, a name whose own part (after the last folder separator) holds * or ?
// gives the files of its folder that match it as a POSIX shell matches (* any run of characters,
// ? any one; a leading dot only where the pattern has one), with letter case ignored as Windows
// ignores it, sorted as Windows sorts names, each with the folder part as typed; folders are left
// out, since they hold no data to convert. A name without wildcards, or one that matches no file,
// is given back as typed. On POSIX the shell has already expanded the wildcards: the name itself.
std::vector<std::string> expandWildcards(const std::string& name);

// Why the system refused a call: errno on POSIX, GetLastError's code on Windows. 0: the system
// gave no reason (a write that took no byte and reported no error).
struct SystemError {
    unsigned long code = 0;
};
// The reason of the call that has just failed, taken before anything else can change it.
// openForReading, openForWriting, createNewFile, the FileHandle's reads, writes, close and linkAs,
// replaceFile and placeWithoutReplacing leave it, when they fail, as their failed system call did.
SystemError lastSystemError();
// The system's message for `error`, without a trailing full stop or line end, in UTF-8: as
// strerror gives it on POSIX, as FormatMessageW does on Windows.
std::string describeSystemError(SystemError error);

// What makes two names designate the same file: links and other spellings of one file share it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t fileNumber = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// An open file, closed when the handle goes out of scope. Move-only. It holds a descriptor: the
// system's on POSIX, the C runtime's over the file's Win32 handle on Windows.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) : descriptor_(descriptor) {}
    FileHandle(FileHandle&& other) noexcept : descriptor_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    bool isOpen() const { return descriptor_ >= 0; }

    // Reads up to `size` bytes. Returns the count read, 0 at the end of the file, -1 on a read
    // error.
    std::ptrdiff_t readSome(char* data, std::size_t size);
    // Writes all of `data`; false when the system refuses any part of it.
    bool writeAll(std::string_view data);
    // Writes all of `first`, then all of `second`, in one system call where the system gathers.
    bool writeAll(std::string_view first, std::string_view second);
    // Closes the file; false when the close reports an error (such as a delayed write failure).
    bool close();

    std::optional<FileIdentity> identity() const;

    // A second handle on the same open file; nothing when the system refuses one.
    std::optional<FileHandle> duplicate() const;

    // Gives the file the permission bits of the file `model` names (and its owner and group where
    // the system allows it). False when the bits could not be set.
    bool takePermissionsOf(const std::string& model);

    // Gives a file opened by openUnnamedFile the name `name`, never replacing an existing entry.
    enum class LinkOutcome { Linked, NameTaken, Failed };
    LinkOutcome linkAs(const std::string& name) const;

private:
    friend std::optional<FileHandle> openUnnamedFile(const std::string& folder);
    int release();
    static bool closeDescriptor(int descriptor); // the system's close, on each platform
    int descriptor_ = -1;
};

// Opens an existing file for reading.
std::optional<FileHandle> openForReading(const std::string& name);
// Opens a file for writing: an existing file is emptied, a missing one created.
std::optional<FileHandle> openForWriting(const std::string& name);

enum class CreateOutcome { Created, AlreadyExists, Failed };
struct CreateResult {
    CreateOutcome outcome;
    FileHandle file;
};
// Creates a new file in one step; any existing entry of that name (a file, a folder, a link even
// when it dangles) is left untouched and reported as AlreadyExists.
CreateResult createNewFile(const std::string& name);

// The identity of the file a name designates (links followed), or nothing when there is none.
std::optional<FileIdentity> identityOfName(const std::string& name);

// Removes an incomplete output that this program wrote under `name`, the file `written` (taken
// from the handle while it was open). Only that regular file is touched: when `name` is the file
// itself it is removed (emptied where its folder keeps it); when `name` reaches it through a link
// it is emptied, so that nothing half-written is left looking complete. A device or a file that has
// since replaced it is left.
void discardIncompleteOutput(const std::string& name, const FileIdentity& written);

// --- Replacing an output only when it is complete ---------------------------------------------

// What a program is about to write over, found by following the name's symbolic links to their
// end. `path` is that final target (the name itself when it is no link).
struct OutputTarget {
    enum class State {
        Missing,      // no such file yet: the output is new
        WritableFile, // a regular file that the user may write
        ReadOnlyFile, // a regular file that the user may not write
        NotAFile,     // a device, a pipe, a terminal, a folder, or a name that cannot be examined
    };
    std::string path;
    State state;
    SystemError writeRefused; // ReadOnlyFile: why the system would not let the user write it
};
OutputTarget examineOutput(const std::string& name);

// True when an entry of that name is found, a dangling symbolic link included. (Where the folder
// cannot be searched, none is found, and creating the file then fails.)
bool entryExists(const std::string& name);

// A new file in `folder` ("" for the working folder) that has no name at all, so that it vanishes
// with the program unless linkAs names it (Linux O_TMPFILE). Nothing where the system or the file
// system has no such files, or where the file could not be named later.
std::optional<FileHandle> openUnnamedFile(const std::string& folder);

// Puts the file `from` in place of `to` in one step, replacing any file of that name.
bool replaceFile(const std::string& from, const std::string& to);

// Gives the file `from` the name `to` in one step, unless an entry of that name exists.
enum class PlaceOutcome { Placed, NameTaken, Failed };
PlaceOutcome placeWithoutReplacing(const std::string& from, const std::string& to);

// Removes the entry `name`, a file that this program made.
void removeFile(const std::string& name);

// --- Interrupts
// -----------------------------------------------------------------------------------

// While one of these exists an interrupt waits, so that making or placing a temporary file and
// telling the handler about it happen as one step.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// Names the temporary file that an interrupt removes before it ends the program the way the
// interrupt would have: SIGINT, SIGTERM, SIGHUP and SIGPIPE on POSIX (each unless the program was
// started with it ignored), Ctrl-C, Ctrl-Break and the closing of the console window on Windows.
// Called with interrupts held. One name at a time; forgetRemovalOnInterrupt clears it.
void removeOnInterrupt(const std::string& name);
void forgetRemovalOnInterrupt();

// Writes `text` (in the process code page) to standard output when that is a console window whose
// own character set may not be the program's (Windows), through the console's wide-character
// interface, so that names beyond ASCII show as typed; the result says whether the write worked.
// Nothing when standard output is no such window (a file, a pipe, any terminal on POSIX): the
// bytes then go through the C library's standard output unchanged.
std::optional<bool> writeToConsoleWindow(std::string_view text);

// Who shares the program's console, as the system reports it (Windows): the number of processes
// attached to it, this one included (0 for none), and whether standard input and standard output
// are that console. On POSIX a terminal always belongs to the shell that started the program, and
// this reports no console at all.
struct ConsoleSharing {
    unsigned long attachedProcesses = 0;
    bool inputIsConsole = false;
    bool outputIsConsole = false;
};
ConsoleSharing examineConsole();

// Waits until the Enter key is pressed on the console that is standard input (or the input ends).
void waitForEnterOnConsole();

} // namespace talverin
