#include "restart/restart_names.h"
#include "textstream/platform_file.h"

#include <gtest/gtest.h>

#include <string>

namespace talverin {
namespace {

struct NameCase {
    std::string given;
    std::string expected;
};

TEST(RestartNames, ExtendsTheOldNameUnlessItEndsInAResultsExtension) {
    const std::string longName(200, 'o');
    const NameCase cases[] = {
        {"test", "test.res"},
        {"test.res", "test.res"},
        {"test.RES", "test.RES"},
        // Only the exact lower and upper case forms count, but on Windows, which ignores case.
        {"test.Res", kNamesIgnoreCase ? "test.Res" : "test.Res.res"},
        {"old.tvm", "old.tvm.res"}, // nothing is removed from an old name
        {"a", "a.res"},
        {"res", "res.res"},
        {".res", ".res"},
        {"", ".res"},
        {"test.res.bak", "test.res.bak.res"},
        {longName, longName + ".res"}, // never cut, however long
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extendedOldName(c.given), c.expected) << "old name \"" << c.given << '"';
    }
}

TEST(RestartNames, NamesTheRestartFileAfterTheNewModel) {
    const std::string longStem(300, 'n');
    const NameCase cases[] = {
        {"test2", "test2.res"},
        {"test2.tvm", "test2.res"},
        {"test2.TVM", "test2.res"},
        {"new.Tvm", kNamesIgnoreCase ? "new.res" : "new.Tvm.res"},
        {"new.res", "new.res.res"}, // only a model extension is removed
        {"b", "b.res"},
        {"tvm", "tvm.res"},
        {".tvm", ".res"},
        {"a.tvm.tvm", "a.tvm.res"}, // one extension, the last, is removed
        {longStem + ".tvm", longStem + ".res"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(newResultsName(c.given), c.expected) << "new name \"" << c.given << '"';
    }
}

} // namespace
} // namespace talverin
