// What a FileHandle does alike on every platform: it owns one descriptor, passes it on when moved
// and closes it when it goes. Only the system call that closes it differs (closeDescriptor).
#include "textstream/platform_file.h"

#include <utility>

namespace talverin {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = other.release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    close();
}

bool FileHandle::close() {
    if (descriptor_ < 0) {
        return true;
    }
    return closeDescriptor(release());
}

int FileHandle::release() {
    return std::exchange(descriptor_, -1);
}

} // namespace talverin
