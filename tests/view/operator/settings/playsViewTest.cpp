// The plays report: the signed-in user's long plays are loaded newest first, and the screen lists none.
#include "view/operator/settings/playsView.h"

#include "tests/support/core/statementLog.h"
#include "tests/view/operator/settings/settingsFixture.h"

namespace {

class PlaysViewTest : public SettingsTest { };

TEST_F(PlaysViewTest, LoadsTheUsersLongPlaysNewestFirstAndShowsNoRows)
{
    StartOnSettings();
    long long const user = SignIn();
    std::optional<StatementLog> log;
    // The log is created after sign-in and before Open, so it only captures statements run while
    // the screen opens. Resetting it inside the same Run stops the capture before the checks.
    Run([&] { log.emplace(); });
    auto& plays = Open<ClsPlaysView>();
    std::vector<std::string> const loads = Run([&] {
        std::vector<std::string> found;
        // Statements are kept when they mention "Plays" anywhere in their expanded text.
        for (std::string const& statement : log->Expanded())
            if (statement.find("Plays") != std::string::npos)
                found.push_back(statement);
        log.reset();
        return found;
    });
    EXPECT_EQ(Run([&] { return std::string(plays.GetTitle()); }), "Plays");
    EXPECT_TRUE(Rows(plays).empty());
    ASSERT_EQ(loads.size(), 1u);
    // The single load carries the length filter, the newest-first order and the signed-in user's
    // id.
    EXPECT_NE(loads[0].find("length > 30.0"), std::string::npos) << loads[0];
    EXPECT_NE(loads[0].find("ORDER BY datetime DESC"), std::string::npos) << loads[0];
    EXPECT_NE(loads[0].find("idUser = " + std::to_string(user)), std::string::npos) << loads[0];
}

} // namespace
