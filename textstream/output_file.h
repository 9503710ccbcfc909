// An output file that appears under its name whole or not at all. It is written as a temporary
// file in the folder where it will stay (for a symbolic link, the folder of the link's final
// target) and given its name in one step only once the last byte is written and the file closed
// without error; until then the name holds what it held before the run, and any failure or
// interrupt removes the temporary file. Where the system offers a file with no name (Linux), the
// temporary file has none until the end, so that not even a killed program leaves it behind.
//
// What cannot be replaced this way is written directly, as it always was: a device, a pipe or a
// terminal; and a file in a folder where no temporary file can be made, which a failure then
// removes (see discardIncompleteOutput).
#pragma once

#include "textstream/platform_file.h"
#include "textstream/text_writer.h"

#include <cstddef>
#include <optional>
#include <string>

namespace talverin {

// How a finished output takes its name.
enum class Placing {
    Replace,      // in place of any file of that name, which keeps its permission bits
    NeverReplace, // only where no entry of that name exists, not even a dangling link
};

class OutputFile {
public:
    struct Opening;

    // Opens the output to be placed under `name`. Replace: Failed when a regular file of that
    // name exists that the user may not write, or when nothing can be opened at all. NeverReplace:
    // AlreadyExists when any entry has the name; Failed when nothing can be created.
    static Opening open(const std::string& name, Placing placing,
                        std::size_t bufferSize = TextWriter::kDefaultBufferSize);

    // Writes directly into `file`, open under `name`: commit only closes it, and a failure
    // removes it as discardIncompleteOutput does.
    static OutputFile direct(const std::string& name, FileHandle file,
                             std::size_t bufferSize = TextWriter::kDefaultBufferSize);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    ~OutputFile(); // an output neither committed nor discarded is discarded

    TextWriter& writer() { return writer_; }

    enum class Commit {
        Done,      // the complete file has its name
        NameTaken, // NeverReplace: an entry of the name appeared meanwhile and was left alone
        Failed,    // a write, the close or the placing failed
    };
    // Closes the file and, when every write and the close succeeded, gives it its name. Anything
    // but Done leaves the name as it was and no temporary file.
    Commit commit();

    // Closes the file and removes what was written under a temporary name, or, for an output
    // written directly, the incomplete file itself.
    void discard();

    // The system's reason for the first call that failed: a write, the close, or the placing under
    // the name. Nothing while all succeeded, or when the placing failed for want of a free
    // temporary name.
    std::optional<SystemError> failure() const;

private:
    enum class Kind { Direct, Unnamed, Named };

    OutputFile(std::string target, Kind kind, Placing placing, FileHandle file,
               std::size_t bufferSize);
    static Opening openNew(const std::string& name, std::size_t bufferSize);
    static Opening openReplacing(const std::string& name, std::size_t bufferSize);
    // A temporary file in the folder of `target`, with the permission bits of the file there when
    // `keepPermissions`; nothing when none can be made.
    static std::optional<OutputFile> beside(const std::string& target, Placing placing,
                                            bool keepPermissions, std::size_t bufferSize);
    Commit place();
    bool nameTemporarily();
    void removeWhatWasWritten();

    std::string target_; // the name the complete file takes (an output written directly: its name)
    std::string temporary_; // the temporary file's name, once it has one
    Kind kind_;
    Placing placing_;
    FileHandle keeper_; // an unnamed file: a second handle, which keeps it reachable for naming
    std::optional<FileIdentity> written_; // an output written directly: the file written
    TextWriter writer_;
    std::optional<SystemError> placingFailure_;
    bool pending_ = true;
};

struct OutputFile::Opening {
    CreateOutcome outcome;
    std::optional<OutputFile> file; // when Created
    SystemError error;              // when Failed: why the system refused the last file tried
};

} // namespace talverin
