// Reads each built Windows program's version resource the way Explorer's Properties > Details and
// inventory tools read it, through the system's version API: the numbers and the texts that a user
// or an IT department sees.
#include <gtest/gtest.h>

#include "support/windows_api.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talverin {
namespace {

struct ProgramUnderTest {
    std::wstring file;
    std::wstring fileName;
    std::wstring description;
};

void PrintTo(const ProgramUnderTest& program, std::ostream* out) {
    *out << std::string(program.fileName.begin(), program.fileName.end());
}

std::wstring wide(const char* text) {
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    result.resize(static_cast<std::size_t>(length - 1));
    return result;
}

// The whole version resource of a file, or nothing when it has none.
std::optional<std::vector<std::byte>> versionResourceOf(const std::wstring& file) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<std::byte> resource(size);
    if (!::GetFileVersionInfoW(file.c_str(), 0, size, resource.data())) {
        return std::nullopt;
    }
    return resource;
}

// One text of the resource's US English block, as Explorer shows it.
std::wstring textOf(std::vector<std::byte>& resource, const std::wstring& name) {
    const std::wstring path = L"\\StringFileInfo\\040904B0\\" + name;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(resource.data(), path.c_str(), &value, &length) || length == 0) {
        return L"(none)";
    }
    return std::wstring(static_cast<const wchar_t*>(value)); // length counts the terminator
}

class VersionResourceTest : public testing::TestWithParam<ProgramUnderTest> {};

TEST_P(VersionResourceTest, ShowsTheVersionAndWhatTheProgramConverts) {
    const ProgramUnderTest& program = GetParam();
    auto resource = versionResourceOf(program.file);
    ASSERT_TRUE(resource) << "no version resource";

    EXPECT_EQ(textOf(*resource, L"FileVersion"), wide(PACKAGE_VERSION));
    EXPECT_EQ(textOf(*resource, L"ProductVersion"), wide(PACKAGE_VERSION));
    EXPECT_EQ(textOf(*resource, L"ProductName"), L"TALVERIN input tools");
    EXPECT_EQ(textOf(*resource, L"OriginalFilename"), program.fileName);
    EXPECT_EQ(textOf(*resource, L"FileDescription"), program.description);
    EXPECT_NE(textOf(*resource, L"CompanyName"), L"(none)");
    EXPECT_NE(textOf(*resource, L"LegalCopyright"), L"(none)");

    // The numeric version, which inventories compare: major.minor.patch.0.
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(resource->data(), L"\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                                 std::to_wstring(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, wide(PACKAGE_VERSION) + L".0");
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
}

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, VersionResourceTest,
    testing::Values(ProgramUnderTest{wide(NORITE_PROGRAM), L"norite.exe", wide(NORITE_DESCRIPTION)},
                    ProgramUnderTest{wide(DACITE_PROGRAM), L"dacite.exe", wide(DACITE_DESCRIPTION)},
                    ProgramUnderTest{wide(GNEISS_PROGRAM), L"gneiss.exe", wide(GNEISS_DESCRIPTION)},
                    ProgramUnderTest{wide(RESTART_PROGRAM), L"restart.exe",
                                     wide(RESTART_DESCRIPTION)}));

} // namespace
} // namespace talverin
