#include "data/visit.h"

#include "core/storage/recordset.h"

namespace {

using VisitField = ClsRecordField<ClsVisit>;

constexpr VisitField s_visitFields[] = {
    VisitField::Id(),
    VisitField::DateTime("datetime", &ClsVisit::datetime),
    VisitField::Text("ip", &ClsVisit::ip),
    VisitField::Text("country", &ClsVisit::country),
    VisitField::Text("page", &ClsVisit::page),
    VisitField::Text("browser", &ClsVisit::browser),
    VisitField::Text("platform", &ClsVisit::platform),
    VisitField::Reference("idUser", &ClsVisit::idUser),
    VisitField::DateTime("lastdatetime", &ClsVisit::lastdatetime).Flags(fieldNullWhenEmpty),
};

constexpr char const* s_visitCreate[] = {
    "CREATE TABLE Visits (id INTEGER PRIMARY KEY,datetime REAL NOT NULL,ip TEXT NOT NULL,country TEXT NOT "
    "NULL,page TEXT NOT NULL,browser TEXT NOT NULL,platform TEXT NOT NULL,idUser INTEGER NULL,lastdatetime REAL "
    "NULL,FOREIGN KEY(idUser) REFERENCES Users(id))",
};

constexpr ClsSchemaStep s_visitSchema[] = {
    { 0, 1, s_visitCreate },
};

constexpr ClsRecordDescription<ClsVisit> s_visitDescription {
    .table = "Visits",
    .fields = s_visitFields,
    .schema = s_visitSchema,
    .filters = {},
    // Visits are listed whole: every parameter passes and none narrows the load.
    .unknownFilter = ClsFilterUnknown::skip,
};

// Bots, spiders and crawlers name themselves; so do a few known robots.
enum class AgentKind { unknown, browser, robot };

struct AgentRule {
    char const* contains;
    char const* name;
    AgentKind kind;
};

// The first row that matches wins, so agents that name others come first: an Edge value also names Chrome
// and Safari, a Chrome value Safari.
constexpr AgentRule s_browsers[] = {
    { "Edg", "Edge", AgentKind::browser },
    { "Chrome", "Chrome", AgentKind::browser },
    { "Safari", "Safari", AgentKind::browser },
    { "Firefox", "Firefox", AgentKind::browser },
    { "Trident", "Internet Explorer", AgentKind::browser },
    { "FBAN", "Facebook App", AgentKind::browser },
    { "AppleWebKit", "Apple Mail", AgentKind::browser },
    { "Googlebot", "Googlebot", AgentKind::robot },
    { "bingbot", "bingbot", AgentKind::robot },
    { "facebookexternalhit", "facebook", AgentKind::robot },
    { "WhatsApp", "WhatsApp", AgentKind::robot },
    { "HttpClient", "HttpClient", AgentKind::robot },
};

struct PlatformRule {
    char const* contains;
    char const* name;
};

// An iPhone value also names Mac, an Android value Linux.
constexpr PlatformRule s_platforms[] = {
    { "Windows", "Windows" },
    { "iPad", "iPad" },
    { "iPhone", "iPhone" },
    { "Mac", "Mac" },
    { "Android", "Android" },
    { "Linux", "Linux" },
    { "CrOS", "Chrome" },
};

bool Contains(ClsString const& text, char const* part)
{
    return text.Find(part) != ClsString::NotFound;
}

void Classify(ClsString const& agent, ClsString& browser, ClsString& platform)
{
    AgentKind kind = AgentKind::unknown;
    browser = agent;
    for (AgentRule const& rule : s_browsers) {
        if (Contains(agent, rule.contains)) {
            browser = rule.name;
            kind = rule.kind;
            break;
        }
    }
    if (kind == AgentKind::unknown) {
        ClsString lower = agent.Lower();
        if (Contains(lower, "bot") || Contains(lower, "spider"))
            kind = AgentKind::robot;
    }
    for (PlatformRule const& rule : s_platforms) {
        if (Contains(agent, rule.contains)) {
            platform = rule.name;
            return;
        }
    }
    if (kind == AgentKind::robot)
        platform = "Bot/Crawler";
    else if (kind == AgentKind::browser)
        platform = agent;
}

// The lookup is filled from the table once per process, when an insert first finds it empty.
bool FillLookup()
{
    ClsRecordset rows;
    if (!rows.Prepare("SELECT ip, datetime FROM Visits ORDER BY datetime"))
        return false;
    while (rows.GetNextRow(true)) {
        ClsString ip;
        ClsDateTime datetime;
        rows.GetColumn(0, ip);
        rows.GetColumn(1, datetime);
        ClsVisit::s_lastDateTimeLookup.SetAt(ip, datetime);
    }
    return true;
}

} // namespace

// Sized for a busy site's addresses from the start, so the first fill does not grow it step by step.
ClsMap<ClsString, ClsDateTime> ClsVisit::s_lastDateTimeLookup;
static bool const s_lookupSized = ClsVisit::s_lastDateTimeLookup.Rehash(10001);

ClsRecordDescription<ClsVisit> const& ClsVisit::Description()
{
    return s_visitDescription;
}

bool ClsVisit::Insert()
{
    if (s_lastDateTimeLookup.IsEmpty() && !FillLookup())
        return false;
    if (ClsDateTime* last = s_lastDateTimeLookup.Lookup(ip)) {
        lastdatetime = *last;
        *last = datetime;
    } else {
        s_lastDateTimeLookup.SetAt(ip, datetime);
    }
    return Table::InsertRow(*this);
}

bool ClsVisit::setFromRequest(ClsHttpRequest const& request)
{
    page = request.path;
    if (page.Left(1) == "/")
        page = page.Mid(1);
    // Only the extension itself: removing every ".htm" would turn "index.html" into "indexl".
    if (page.Length() >= 4 && page.Right(4) == ".htm")
        page = page.Left(page.Length() - 4);
    for (ClsHttpHeader const& header : request.headers) {
        if (header.name == "User-Agent")
            Classify(header.value, browser, platform);
    }
    return true;
}
