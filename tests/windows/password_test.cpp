// The password services against stand-in libraries, in this process: every
// row of the failure table, and the arguments the entries receive.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/password.h"
#include "platform/cursor.h"
#include "standin_files.h"

namespace orvel::test {
namespace {

// Reads the pointer's display counter without changing it: the show raises it by one and the hide
// brings it back, returning the value it had before both calls.
int CursorCount() {
    ShowCursor(true);
    return ShowCursor(false);
}

class PasswordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("ORVEL_REGISTRY", (folder / "registry.reg").c_str(), 1);
        setenv("ORVEL_SYSTEM_DIR", folder.Path().c_str(), 1);
        setenv("ORVEL_TEST_STANDIN_DIR", folder.Path().c_str(), 1);
    }
    // Clears the three variables so that later tests do not inherit paths into a folder that is
    // gone.
    void TearDown() override {
        unsetenv("ORVEL_REGISTRY");
        unsetenv("ORVEL_SYSTEM_DIR");
        unsetenv("ORVEL_TEST_STANDIN_DIR");
    }
    TempFolder folder;
};

struct VerifyCase {
    const char* name;
    const char* registryValue; // after "ScreenSaveUsePassword"=; "" no value, nullptr no file
    const char* library;       // installed as PASSWORD.CPL, or nullptr
    const char* answer;        // what the stand-in answers
    bool mayEnd;
    bool asked;
};

void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.name;
}

// The table expects the answer's low byte to decide: "0x100" has a zero low byte and refuses,
// while "0x180" has low byte 0x80 and accepts. Any non-zero dword, such as 0x2a, turns the
// password on; a quoted string does not.
const VerifyCase kVerifyCases[] = {
    {"NoRegistryFile", nullptr, STANDIN_VERIFY, "0", true, false},
    {"NoValue", "", STANDIN_VERIFY, "0", true, false},
    {"ValueZero", "dword:00000000", STANDIN_VERIFY, "0", true, false},
    {"ValueNotInteger", "\"1\"", STANDIN_VERIFY, "0", true, false},
    {"LibraryMissing", "dword:00000001", nullptr, "0", true, false},
    {"EntryMissing", "dword:00000001", STANDIN_NO_ENTRY, "0", true, false},
    {"Refused", "dword:00000001", STANDIN_VERIFY, "0", false, true},
    {"OnlyLowByteCounts", "dword:00000001", STANDIN_VERIFY, "0x100", false, true},
    {"Accepted", "dword:00000001", STANDIN_VERIFY, "1", true, true},
    {"AcceptedAnyNonZeroLowByte", "dword:0000002a", STANDIN_VERIFY, "0x180", true, true},
};

class VerifyTest : public PasswordTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyTest, FollowsTheFailureTable) {
    const VerifyCase& c = GetParam();
    // A null registryValue leaves no registry file at all, while an empty one writes the file
    // without the value.
    if (c.registryValue) WriteRegistry(folder / "registry.reg", c.registryValue);
    if (c.library) InstallLibrary(folder.Path(), c.library, kVerifyLibrary);
    WriteFile(folder / "verify-result", c.answer);

    // Taking the counter before and after checks that the dialog leaves the pointer's hide and
    // show balanced.
    const int cursorBefore = CursorCount();
    // The 77 must reach the entry unchanged, as the expected call record shows.
    EXPECT_EQ(VerifySaverPassword(77, true), c.mayEnd);
    EXPECT_EQ(CursorCount(), cursorBefore) << "the pointer is hidden again after the dialog";

    const auto calls = StandinCalls(folder.Path().string());
    if (c.asked)
        EXPECT_EQ(calls, std::vector<std::string>{"VerifyScreenSavePwd 77"});
    else
        EXPECT_TRUE(calls.empty());
}

// Names each instance after its row, so a failure reports the row, such as Refused, rather than an
// index.
INSTANTIATE_TEST_SUITE_P(Rows, VerifyTest, ::testing::ValuesIn(kVerifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The provider name SCRSAVE, the owner 1234 and two zeros must reach the entry, and its result 5
// must come back unchanged.
TEST_F(PasswordTest, ChangeCallsTheEntryWithTheProviderAndOwner) {
    // No registry file: changing never looks at it.
    InstallLibrary(folder.Path(), STANDIN_CHANGE, kChangeLibrary);
    WriteFile(folder / "change-result", "5");
    EXPECT_EQ(ChangeSaverPassword(1234), 5);
    EXPECT_EQ(StandinCalls(folder.Path().string()),
              std::vector<std::string>{"PwdChangePasswordA SCRSAVE 1234 0 0"});
}

// With no library and then with a library that lacks the entry, the call gives -1 and does not
// fail.
TEST_F(PasswordTest, ChangeWithoutLibraryOrEntryGivesMinusOne) {
    EXPECT_EQ(ChangeSaverPassword(1234), -1);
    InstallLibrary(folder.Path(), STANDIN_NO_ENTRY, kChangeLibrary);
    EXPECT_EQ(ChangeSaverPassword(1234), -1);
}

} // namespace
} // namespace orvel::test
