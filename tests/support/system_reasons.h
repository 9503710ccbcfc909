// The system's codes for the failures that the tests arrange, as lastSystemError gives them on
// each platform.
#pragma once

#ifdef _WIN32
#include "support/windows_api.h"
#else
#include <cerrno>
#endif

namespace talverin::test_support {

#ifdef _WIN32
inline constexpr unsigned long kNoSuchFile = ERROR_FILE_NOT_FOUND;
inline constexpr unsigned long kNoSuchFolder = ERROR_PATH_NOT_FOUND;        // for a file in it
inline constexpr unsigned long kFolderNotWritable = ERROR_ACCESS_DENIED;    // or replaced by a file
inline constexpr unsigned long kHandleNotForWriting = ERROR_ACCESS_DENIED;  // open for reading
inline constexpr unsigned long kFolderNotReadable = ERROR_INVALID_FUNCTION; // read as a file
#else
inline constexpr unsigned long kNoSuchFile = ENOENT;
inline constexpr unsigned long kNoSuchFolder = ENOENT;
inline constexpr unsigned long kFolderNotWritable = EISDIR;
inline constexpr unsigned long kHandleNotForWriting = EBADF;
inline constexpr unsigned long kFolderNotReadable = EISDIR;
#endif

} // namespace talverin::test_support
