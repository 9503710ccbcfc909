/*
 * Prepares an output in one of three ways: as a file with no name, as a temporary file beside the
 * target, or directly in the target where the first two cannot be had or do not fit. Callers write
 * through writer() and then call commit() or discard() once; pending_ records that this is still
 * owed, and the destructor discards if so. commit() closes the writer before place() gives the
 * name. kind_ tells place() and removeWhatWasWritten() which way was taken, and changes from
 * Unnamed to Named when a link gives the file a temporary name.
 */
#include "textstream/output_file.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <utility>

namespace talverin {
namespace {

// Bounds the search for a free temporary name; with six random characters a clash is rare, so a
// second try is seldom needed.
constexpr int kNameAttempts = 100;
// Leaves room in a name of 255 characters for the dot and the random part.
constexpr std::size_t kLongestKeptName = 200;

struct PathParts {
    std::string folder; // with its final separator; "" for the working folder
    std::string name;
};

// "out/block1.pts" gives "out/" and "block1.pts". Keeping the separator lets temporaryName join
// the parts by plain concatenation, also when the folder is empty.
PathParts splitPath(const std::string& path) {
    const auto end = path.find_last_of(kFolderSeparators);
    if (end == std::string::npos) {
        return {"", path};
    }
    return {path.substr(0, end + 1), path.substr(end + 1)};
}

// `name` cut to at most `limit` bytes, never inside a UTF-8 character.
std::string shortened(std::string name, std::size_t limit) {
    if (name.size() <= limit) {
        return name;
    }
    std::size_t cut = limit;
    // name[cut] is the first byte to be dropped. If it continues a character, the cut moves back
    // to that character's first byte: with a limit of 200 and a two-byte character at 199 and 200,
    // cut becomes 199 and the whole character goes.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    name.resize(cut);
    return name;
}

// A temporary file is named after its output, with a dot before it and a random part after it
// (block1.pts: .block1.pts.k3x9qa.tmp), in the output's folder, so that one left behind by a
// killed program shows what it was for.
std::string temporaryName(const PathParts& output) {
    // Seeded on the first call only, so each retry draws new letters from the same sequence. A
    // name that is taken all the same costs only another attempt, since creating or linking never
    // replaces an entry.
    static std::minstd_rand random(static_cast<std::uint_fast32_t>(
        static_cast<std::uintptr_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        reinterpret_cast<std::uintptr_t>(&output)));
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    // At most 1 + 200 + 1 + 6 + 4 = 212 bytes follow the folder.
    std::string name = output.folder + "." + shortened(output.name, kLongestKeptName) + ".";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[random() % kLetters.size()];
    }
    return name + ".tmp";
}

OutputFile::Opening directly(const std::string& name, std::size_t bufferSize) {
    auto file = openForWriting(name);
    if (!file) {
        return {CreateOutcome::Failed, std::nullopt, lastSystemError()};
    }
    return {CreateOutcome::Created, OutputFile::direct(name, std::move(*file), bufferSize), {}};
}

} // namespace

OutputFile::OutputFile(std::string target, Kind kind, Placing placing, FileHandle file,
                       std::size_t bufferSize)
    : target_(std::move(target)), kind_(kind), placing_(placing),
      writer_(std::move(file), bufferSize) {}

// Clearing pending_ in `other` keeps its destructor from discarding an output that the new object
// now owns. beside() and openNew() hand outputs on by value, so moves are part of the normal path.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)),
      kind_(other.kind_), placing_(other.placing_), keeper_(std::move(other.keeper_)),
      written_(other.written_), writer_(std::move(other.writer_)),
      placingFailure_(other.placingFailure_), pending_(std::exchange(other.pending_, false)) {}

OutputFile::~OutputFile() {
    if (pending_) {
        discard();
    }
}

OutputFile::Opening OutputFile::open(const std::string& name, Placing placing,
                                     std::size_t bufferSize) {
    return placing == Placing::NeverReplace ? openNew(name, bufferSize)
                                            : openReplacing(name, bufferSize);
}

OutputFile::Opening OutputFile::openNew(const std::string& name, std::size_t bufferSize) {
    // Only an early answer, before any work is done: an entry can still appear while the output is
    // being written, and place() then reports NameTaken.
    if (entryExists(name)) {
        return {CreateOutcome::AlreadyExists, std::nullopt, {}};
    }
    if (auto file = beside(name, Placing::NeverReplace, false, bufferSize)) {
        return {CreateOutcome::Created, std::move(file), {}};
    }
    // No temporary file can be made there: created directly, as the file itself.
    CreateResult created = createNewFile(name);
    if (created.outcome == CreateOutcome::Failed) {
        return {CreateOutcome::Failed, std::nullopt, lastSystemError()};
    }
    if (created.outcome == CreateOutcome::AlreadyExists) {
        return {CreateOutcome::AlreadyExists, std::nullopt, {}};
    }
    return {CreateOutcome::Created, direct(name, std::move(created.file), bufferSize), {}};
}

OutputFile::Opening OutputFile::openReplacing(const std::string& name, std::size_t bufferSize) {
    const OutputTarget target = examineOutput(name);
    switch (target.state) {
    case OutputTarget::State::ReadOnlyFile:
        // On POSIX a rename needs write permission on the folder, not on the file replaced, so a
        // read-only file has to be refused here.
        return {CreateOutcome::Failed, std::nullopt, target.writeRefused};
    case OutputTarget::State::NotAFile:
        // A rename would put a regular file where the device or pipe was instead of sending it the
        // bytes.
        return directly(name, bufferSize);
    case OutputTarget::State::Missing:
    case OutputTarget::State::WritableFile:
        break;
    }
    const bool exists = target.state == OutputTarget::State::WritableFile;
    // The resolved path is used, not `name`, so that a symbolic link stays a link and its final
    // target is replaced.
    if (auto file = beside(target.path, Placing::Replace, exists, bufferSize)) {
        return {CreateOutcome::Created, std::move(file), {}};
    }
    // No temporary file can be made in the folder, but the file itself may be written.
    return directly(name, bufferSize);
}

OutputFile OutputFile::direct(const std::string& name, FileHandle file, std::size_t bufferSize) {
    // Taken while the handle is open and still here: the next line moves it away, and the file is
    // closed by the time a failed output is removed.
    const auto written = file.identity();
    // The Placing given has no effect, as place() returns for Kind::Direct before looking at it.
    OutputFile output(name, Kind::Direct, Placing::Replace, std::move(file), bufferSize);
    output.written_ = written;
    return output;
}

std::optional<OutputFile> OutputFile::beside(const std::string& target, Placing placing,
                                             bool keepPermissions, std::size_t bufferSize) {
    const PathParts parts = splitPath(target);
    if (auto unnamed = openUnnamedFile(parts.folder)) {
        auto keeper = unnamed->duplicate();
        // If either step fails, the unnamed file vanishes as its handles close, and a named
        // temporary file is tried instead.
        if (keeper && (!keepPermissions || unnamed->takePermissionsOf(target))) {
            OutputFile output(target, Kind::Unnamed, placing, std::move(*unnamed), bufferSize);
            output.keeper_ = std::move(*keeper);
            return output;
        }
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string temporary = temporaryName(parts);
        CreateResult created{CreateOutcome::Failed, FileHandle()};
        {
            InterruptsHeld held;
            created = createNewFile(temporary);
            if (created.outcome == CreateOutcome::Created) {
                removeOnInterrupt(temporary);
            }
        }
        if (created.outcome == CreateOutcome::AlreadyExists) {
            continue;
        }
        // Any failure other than a taken name, such as a folder that may not be written, would
        // most likely meet the next name too, so the search ends.
        if (created.outcome == CreateOutcome::Failed) {
            return std::nullopt;
        }
        OutputFile output(target, Kind::Named, placing, std::move(created.file), bufferSize);
        // Set before the permissions are tried, because discard() finds the file to remove by this
        // name.
        output.temporary_ = std::move(temporary);
        if (keepPermissions && !output.writer_.file().takePermissionsOf(target)) {
            output.discard();
            // openReplacing then writes the existing file directly, which leaves its permission
            // bits alone.
            return std::nullopt;
        }
        return output;
    }
    return std::nullopt;
}

OutputFile::Commit OutputFile::commit() {
    if (!pending_) {
        return Commit::Failed;
    }
    // The close comes first because it can still report a write failure, and a file with lost
    // bytes must not get the name.
    if (!writer_.close()) {
        discard();
        return Commit::Failed;
    }
    const Commit placed = place();
    if (placed != Commit::Done) {
        removeWhatWasWritten();
    }
    pending_ = false;
    return placed;
}

void OutputFile::discard() {
    // The result does not matter, since the content is thrown away; the file is closed first
    // because Windows can refuse to remove an open one.
    writer_.close();
    removeWhatWasWritten();
    pending_ = false;
}

OutputFile::Commit OutputFile::place() {
    if (kind_ == Kind::Direct) {
        return Commit::Done;
    }
    if (kind_ == Kind::Unnamed && placing_ == Placing::NeverReplace) {
        // Naming the file fails on any existing entry: the name and the content come at once.
        switch (keeper_.linkAs(target_)) {
        case FileHandle::LinkOutcome::Linked:
            // The new name now keeps the file, so closing the last handle no longer makes it
            // vanish.
            keeper_.close();
            return Commit::Done;
        case FileHandle::LinkOutcome::NameTaken:
            return Commit::NameTaken;
        case FileHandle::LinkOutcome::Failed:
            placingFailure_ = lastSystemError();
            return Commit::Failed;
        }
    }
    // A link never replaces an entry, so an unnamed file replacing one is named for a moment.
    if (kind_ == Kind::Unnamed && !nameTemporarily()) {
        return Commit::Failed;
    }
    InterruptsHeld held;
    const PlaceOutcome outcome =
        placing_ == Placing::Replace
            ? (replaceFile(temporary_, target_) ? PlaceOutcome::Placed : PlaceOutcome::Failed)
            : placeWithoutReplacing(temporary_, target_);
    if (outcome == PlaceOutcome::Failed) {
        // Saved before commit() removes the temporary file, whose system calls could change the
        // last error.
        placingFailure_ = lastSystemError();
    }
    // temporary_ stays set here, so that commit() can still remove the file.
    if (outcome != PlaceOutcome::Placed) {
        return outcome == PlaceOutcome::NameTaken ? Commit::NameTaken : Commit::Failed;
    }
    forgetRemovalOnInterrupt();
    temporary_.clear();
    return Commit::Done;
}

bool OutputFile::nameTemporarily() {
    const PathParts parts = splitPath(target_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string temporary = temporaryName(parts);
        // Held anew for each attempt, so a waiting interrupt can act between two tries but not
        // between the link and its registration.
        InterruptsHeld held;
        switch (keeper_.linkAs(temporary)) {
        case FileHandle::LinkOutcome::Linked:
            removeOnInterrupt(temporary);
            temporary_ = std::move(temporary);
            // From here on the file is placed or removed by its temporary name, like one that had
            // a name from the start.
            kind_ = Kind::Named;
            keeper_.close();
            return true;
        case FileHandle::LinkOutcome::NameTaken:
            continue;
        case FileHandle::LinkOutcome::Failed:
            placingFailure_ = lastSystemError();
            return false;
        }
    }
    return false;
}

std::optional<SystemError> OutputFile::failure() const {
    // place() runs only after the writer closed without error, so a writer's failure is the
    // earlier one.
    return writer_.failure() ? writer_.failure() : placingFailure_;
}

void OutputFile::removeWhatWasWritten() {
    keeper_.close(); // an unnamed file vanishes with its last handle
    if (kind_ == Kind::Direct) {
        // Without an identity nothing shows that the name still leads to the file written, so it
        // is left.
        if (written_) {
            discardIncompleteOutput(target_, *written_);
        }
        return;
    }
    // Empty when the file never had a temporary name or has already been placed or removed.
    if (!temporary_.empty()) {
        InterruptsHeld held;
        removeFile(temporary_);
        forgetRemovalOnInterrupt();
        temporary_.clear();
    }
}

} // namespace talverin
