// The system's reasons for a failed call: taken right after the call, and given as the system's own
// message, without its full stop or line end.
#include "textstream/platform_file.h"

#include "support/scratch_folder.h"
#include "support/system_reasons.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace talverin {
namespace {

using test_support::kNoSuchFile;
using test_support::kNoSuchFolder;
using test_support::ScratchFolder;
using test_support::utf8Text;

#ifndef _WIN32
TEST(SystemError, DescribesAReasonAsTheSystemWordsIt) {
    struct Case {
        int code;
        std::string text;
    };
    const Case cases[] = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {ENOSPC, "No space left on device"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describeSystemError({static_cast<unsigned long>(c.code)}), c.text);
    }
}
#else
// Wine words its messages unlike Windows: the form is what both share.
TEST(SystemError, DescribesAReasonWithoutItsFullStopOrLineEnd) {
    const unsigned long codes[] = {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL};
    for (const unsigned long code : codes) {
        const std::string text = describeSystemError({code});
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_EQ(std::string_view(". \r\n").find(text.back()), std::string_view::npos) << text;
    }
}
#endif

// The reason stays as the failed call left it, whatever the opening does after the call.
TEST(SystemError, IsTheFailedOpeningsOwn) {
    ScratchFolder folder;
    EXPECT_FALSE(openForReading(utf8Text(folder / "missing.grc")));
    EXPECT_EQ(lastSystemError().code, kNoSuchFile);
    EXPECT_EQ(createNewFile(utf8Text(folder / "missing" / "new.res")).outcome,
              CreateOutcome::Failed);
    EXPECT_EQ(lastSystemError().code, kNoSuchFolder);
}

} // namespace
} // namespace talverin
