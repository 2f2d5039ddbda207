// Visits: the page, browser and platform read from a request, and the previous visit of the same address
// found through the process-wide lookup, also after a restart.
#include "data/visit.h"
#include "tests/data/accountFixture.h"
#include "tests/support/core/httpParameters.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Adds one User-Agent header per entry, in the given order, so a test can send several and see
// which one counts.
ClsHttpRequest Request(char const* path, std::vector<char const*> const& agents)
{
    ClsHttpRequest request;
    request.path = path;
    request.addHeader("Accept", "text/html");
    for (char const* agent : agents)
        request.addHeader("User-Agent", agent);
    return request;
}

struct PageCase {
    char const* path;
    char const* page;
};

TEST(VisitRequestTest, PageIsThePathWithoutItsSlashAndHtmExtension)
{
    // Only one leading slash and one trailing ".htm" are removed, so "/a.htm.htm" keeps one ".htm"
    // and "//double" keeps a slash.
    PageCase const cases[] = {
        { "/about.htm", "about" },
        { "/index.html", "index.html" }, // only a trailing ".htm" is the extension
        { "/", "" },
        { "", "" },
        { "/help/start.htm", "help/start" },
        { "/a.htm.htm", "a.htm" },
        { "//double", "/double" },
    };
    for (PageCase const& c : cases) {
        ClsVisit visit;
        ASSERT_TRUE(visit.setFromRequest(Request(c.path, {})));
        EXPECT_STREQ(visit.page, c.page) << c.path;
    }
}

struct AgentCase {
    char const* agent;
    char const* browser;
    char const* platform; // "unchanged" when the platform keeps what it held
};

TEST(VisitRequestTest, UserAgentNamesTheBrowserAndPlatformByTheFirstMatchingRow)
{
    // The Edge agent also contains Chrome and Safari yet is named Edge, and the iPhone agent
    // contains Mac OS X yet is named iPhone, so those rows are matched before the broader ones.
    AgentCase const cases[] = {
        { "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
          "Safari/537.36",
            "Chrome", "Windows" },
        { "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
          "Safari/537.36 Edg/120.0",
            "Edge", "Windows" },
        { "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
          "Version/17.0 Mobile/15E148 Safari/604.1",
            "Safari", "iPhone" },
        { "Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile "
          "Safari/537.36",
            "Chrome", "Android" },
        { "Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0", "Firefox", "Linux" },
        { "Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko", "Internet Explorer", "Windows" },
        { "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko)", "Apple Mail",
            "Mac" },
        { "Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
          "Safari/537.36",
            "Chrome", "Chrome" },
        { "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)", "Googlebot", "Bot/Crawler" },
        { "facebookexternalhit/1.1", "facebook", "Bot/Crawler" },
        { "WhatsApp/2.23.20.0", "WhatsApp", "Bot/Crawler" },
        // A browser row without a platform row names the platform by the whole value.
        { "FBAN/FBIOS;FBAV/400.0", "Facebook App", "FBAN/FBIOS;FBAV/400.0" },
        // Unknown agents name themselves; a bot or spider in any case makes them robots.
        { "MyCrawlerBot/1.0", "MyCrawlerBot/1.0", "Bot/Crawler" },
        { "SomeSPIDER 2", "SomeSPIDER 2", "Bot/Crawler" },
        { "curl/8.0", "curl/8.0", "unchanged" },
        { "curl/8.0 (Linux)", "curl/8.0 (Linux)", "Linux" },
    };
    for (AgentCase const& c : cases) {
        ClsVisit visit;
        // Set before the call so that a platform left alone shows up as "unchanged".
        visit.platform = "unchanged";
        ASSERT_TRUE(visit.setFromRequest(Request("/", { c.agent })));
        EXPECT_STREQ(visit.browser, c.browser) << c.agent;
        EXPECT_STREQ(visit.platform, c.platform) << c.agent;
    }
}

TEST(VisitRequestTest, TheLastUserAgentHeaderWinsAndOtherNamesAreIgnored)
{
    ClsHttpRequest request = Request("/", { "Mozilla/5.0 (Windows NT 10.0) Firefox/121.0", "curl/8.0" });
    // A header name in lower case is not read as the User-Agent, so only the two exact-case
    // headers count, and the later one sets the browser.
    request.addHeader("user-agent", "Googlebot/2.1");
    ClsVisit visit;
    ASSERT_TRUE(visit.setFromRequest(request));
    EXPECT_STREQ(visit.browser, "curl/8.0");
    EXPECT_STREQ(visit.platform, "Windows"); // kept from the first header: curl names no platform
}

class VisitTest : public AccountFixture {
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // Runs the table upgrade from 0 to 1 before each test, which the inserts and direct
        // queries below rely on.
        ASSERT_TRUE(ClsVisit::Upgrade(0, 1));
    }

    // Every field but the address and the day is fixed, so stored visits differ only in those two.
    static ClsVisit Visit(char const* ip, unsigned short day)
    {
        ClsVisit visit;
        visit.datetime = ClsDateTime(2024, 5, day, 10, 0, 0);
        visit.ip = ip;
        visit.country = "GB";
        visit.page = "about";
        visit.browser = "Firefox";
        visit.platform = "Linux";
        return visit;
    }

    // quote() makes a missing value read as the text NULL and a stored one as a quoted string, so
    // both compare as plain strings.
    std::string LastOf(long long id)
    {
        return Database().Scalar("SELECT quote(lastdatetime) FROM Visits WHERE id = " + std::to_string(id));
    }
};

TEST_F(VisitTest, EachVisitRemembersThePreviousOneFromItsAddress)
{
    ClsVisit first = Visit("192.0.2.1", 1);
    ClsVisit other = Visit("192.0.2.9", 2);
    ClsVisit second = Visit("192.0.2.1", 3);
    // Inserted in date order; only the third shares an address with an earlier visit, so it alone
    // gets a previous time, that of the first.
    ASSERT_TRUE(first.Insert());
    ASSERT_TRUE(other.Insert());
    ASSERT_TRUE(second.Insert());
    EXPECT_EQ(LastOf(first.id), "NULL");
    EXPECT_EQ(LastOf(other.id), "NULL");
    EXPECT_EQ(LastOf(second.id), "'2024-05-01 10:00:00'");
    // Insert also sets lastdatetime on the object itself, not only in the row.
    EXPECT_TRUE(second.lastdatetime == first.datetime);
}

TEST_F(VisitTest, AfterARestartTheFirstInsertFindsTheLatestStoredVisit)
{
    ClsVisit later = Visit("198.51.100.4", 20);
    ClsVisit earlier = Visit("198.51.100.4", 5);
    // The later-dated visit is stored first, so the row stored last is not the latest.
    ASSERT_TRUE(later.Insert());
    ASSERT_TRUE(earlier.Insert()); // stored after, but earlier in time

    // With the lookup emptied, the next insert must go back to the table and pick the latest
    // datetime for the address, day 20, not the one stored last, day 5.
    ClsVisit::s_lastDateTimeLookup.RemoveAll(); // a new process
    ClsVisit again = Visit("198.51.100.4", 25);
    ASSERT_TRUE(again.Insert());
    EXPECT_EQ(LastOf(again.id), "'2024-05-20 10:00:00'");
    // Refilling the lookup must leave it with the bucket count asserted here.
    EXPECT_EQ(ClsVisit::s_lastDateTimeLookup.GetBucketCount(), 10001u);
}

// The row insert gives the visit its id; one generated beforehand would be refused there as an id of client 0.
TEST_F(VisitTest, AVisitIsStoredOnADatabaseOfClientZero)
{
    // On client 0 the ids come from the row insert and start at 1, and the previous-visit lookup
    // still works.
    UseClient(0);
    ClsVisit first = Visit("192.0.2.50", 1);
    ClsVisit second = Visit("192.0.2.50", 2);
    ASSERT_TRUE(first.Insert());
    ASSERT_TRUE(second.Insert());
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(second.id, 2);
    EXPECT_EQ(LastOf(second.id), "'2024-05-01 10:00:00'");
}

TEST_F(VisitTest, AStoredVisitIsNeverChangedAndFiltersNarrowNothing)
{
    ClsVisit visit = Visit("203.0.113.7", 1);
    ASSERT_TRUE(visit.Insert());
    ClsVisit changed = visit;
    changed.page = "store";
    // Update and Delete both return false on a stored visit, and the table keeps the original
    // page.
    EXPECT_FALSE(changed.Update());
    EXPECT_FALSE(visit.Delete());
    EXPECT_EQ(Database().Scalar("SELECT page FROM Visits"), "about");

    // Filter parameters, even ones holding SQL text, are accepted and leave the where clause
    // exactly as it was passed in.
    ClsList<ClsHttpParameter> parameters = Parameters({ { "ip", "x' OR 1=1" }, { "page", "2" } });
    ClsString where("kept");
    EXPECT_TRUE(ClsVisit::ProcessFilterParameters(parameters, where));
    EXPECT_STREQ(where, "kept");
}

} // namespace
