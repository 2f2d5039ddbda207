// The fixture of the server's handler tests: a fresh database in a temp folder, upgraded in server mode with the
// field cipher keyed, holding the administrator (user 1) and two accounts, anna and ben, each with a computer, a
// session, a service with items, a subscription, a feedback, a usage event and a password reset; anna also has an
// expired session. Every text of anna's rows holds "anna", so a reply can be searched for them. Requests go
// through the dispatcher as the connection hands them on: parsed from their text, the body as bytes.
#pragma once

#include "core/net/httpParser.h"
#include "data/appEvent.h"
#include "data/data.h"
#include "data/feedback.h"
#include "data/service.h"
#include "server/dispatcher.h"
#include "server/signInThrottle.h"
#include "server/uploads.h"
#include "server/writeLimits.h"
#include "tests/support/data/commerceFixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ServerReply {
    int status = 0;
    std::string reason;
    std::string body;
    ClsHttpResponse response;

    // The first header of that name; "<none>" without one.
    std::string Header(char const* name) const
    {
        ClsString value;
        return response.getHeader(name, value) ? std::string(value) : std::string("<none>");
    }
    // An attribute of the "Set-Cookie" header; "<none>" without one.
    std::string Cookie(char const* attribute) const
    {
        ClsString value;
        return response.getHeader("Set-Cookie", attribute, value) ? std::string(value) : std::string("<none>");
    }
    bool Mentions(char const* text) const
    {
        std::string lower = body;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(tolower(c)); });
        return lower.find(text) != std::string::npos;
    }
};

using ServerHeaders = std::vector<std::pair<std::string, std::string>>;

class ServerFixture : public CommerceFixture {
protected:
    static constexpr char annaToken[] = "ANNAANNAANNAANNAANNA";
    static constexpr char expiredToken[] = "ANNAEXPIREDANNAEXPIR";
    static constexpr char benToken[] = "BENBENBENBENBENBENBE";
    static constexpr char password[] = "secret-password";

    void SetUp() override
    {
        CommerceFixture::SetUp();
        ClsSignInThrottle::Clear();
        ForgetUploadNotices();
        ForgetWriteCounts();
        // A test's database outlives no crash: its writes need not wait for the disk.
        ASSERT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL("PRAGMA synchronous = OFF"));
        ClsDataObjectBase::setServer(true);
        ClsDatabase::SetKey("fixture field key of the tests");
        ClsString error;
        ASSERT_TRUE(UpgradeDatabase(error)) << error;
        m_savedFolder = std::filesystem::current_path();
        // Uploads land in the working folder's "uploads/".
        std::filesystem::current_path(Database().Folder().Path());
        Seed();
        // Support has heard of no feedback yet, not even of the rows Seed() stored.
        ForgetFeedbackNotices();
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_savedFolder);
        ClsSignInThrottle::Clear();
        CommerceFixture::TearDown();
    }

    // The request as its text gives it: the target with its query, the headers, the session cookie when a token
    // is given, and the body, from the peer's address.
    ServerReply Send(std::string const& method, std::string const& target, std::string const& body = std::string(),
        std::string const& token = std::string(), ServerHeaders const& headers = {}, char const* peer = "192.0.2.7")
    {
        std::string head = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (auto const& [name, value] : headers)
            head += name + ": " + value + "\r\n";
        if (!token.empty())
            head += "Cookie: SESSIONID=" + token + "\r\n";
        ClsHttpRequest request;
        ClsString error;
        EXPECT_TRUE(ClsHttpParser().ParseRequest(head.c_str(), request, error)) << error;
        ClsHttpResponse response;
        ClsString text;
        m_dispatcher.Handle(request, reinterpret_cast<unsigned char const*>(body.data()),
            static_cast<unsigned long>(body.size()), peer, response, text);
        return { response.status, std::string(response.reason), std::string(text), response };
    }

    std::string Scalar(std::string const& sql) { return Database().Scalar(sql); }

    // Every row of the tables a request could change, as text, to show that a request changed nothing.
    std::string Rows()
    {
        static constexpr char const* s_tables[] = { "Users", "Clients", "Sessions", "Services", "ServiceItems",
            "Subscriptions", "Feedbacks", "FeedbackItems", "AppEvents", "Resets", "Settings", "Currencies", "Countries",
            "CountryRegions", "Subscribables", "PriceBands", "Plans", "Reports", "TablePermissions" };
        std::string rows;
        for (char const* table : s_tables)
            rows += std::string(table) + ": " + Dump(table) + "\n";
        return rows;
    }

    long long admin = 0;
    long long anna = 0;
    long long ben = 0;
    long long annaClient = 0;
    long long benClient = 0;
    long long annaSession = 0;
    long long benSession = 0;
    long long annaService = 0;
    long long benService = 0;
    long long annaSubscription = 0;
    long long benSubscription = 0;
    long long annaFeedback = 0;
    long long annaEvent = 0;
    long long annaReset = 0;

private:
    // The table's rows as SQLite quotes them, in rowid order.
    std::string Dump(char const* table)
    {
        ClsRecordset columns;
        std::string list;
        if (columns.Prepare(ClsString("SELECT name FROM pragma_table_info('") + table + "')")) {
            while (columns.GetNextRow(true)) {
                ClsString name;
                columns.GetColumn(0, name);
                list += (list.empty() ? "quote(" : " || '|' || quote(") + std::string(name) + ")";
            }
        }
        return Scalar("SELECT group_concat(r, ';') FROM (SELECT " + list + " AS r FROM " + table + " ORDER BY rowid)");
    }

    static long long StoreUser(char const* username)
    {
        ClsUser user;
        user.username = username;
        user.email = (std::string(username) + "@example.org").c_str();
        user.password = password;
        user.name = (std::string("Name of ") + username).c_str();
        EXPECT_TRUE(user.Insert()) << user.GetError();
        return user.id;
    }

    static long long StoreClient(char const* name)
    {
        ClsClient client;
        client.name = name;
        client.buildVersion = 3;
        EXPECT_TRUE(client.Insert()) << client.GetError();
        return client.id;
    }

    long long StoreSession(long long idUser, long long idClient, char const* token, char const* timeout)
    {
        Execute("INSERT INTO Sessions(value, idUser, idClient, timeout) VALUES('" + std::string(token) + "', "
            + std::to_string(idUser) + ", " + (idClient ? std::to_string(idClient) : "NULL") + ", '" + timeout + "')");
        return std::stoll(Scalar("SELECT id FROM Sessions WHERE value = '" + std::string(token) + "'"));
    }

    static long long StoreService(long long idUser, char const* name)
    {
        ClsService service;
        service.idUser = idUser;
        service.name = name;
        for (int i = 0; i < 2; i++)
            service.items.AddTail(ClsPointer<ClsServiceItem>(new ClsServiceItem));
        EXPECT_TRUE(service.Insert());
        return service.id;
    }

    long long StoreSubscription(long long idUser, char const* code)
    {
        Execute("INSERT INTO Subscriptions(idUser, idPlan, stripeCode, paddleCode, status, validUntil) VALUES("
            + std::to_string(idUser) + ", 1, '" + code + "', '', 1, '2100-01-01')");
        return std::stoll(Scalar("SELECT id FROM Subscriptions WHERE stripeCode = '" + std::string(code) + "'"));
    }

    void Execute(std::string const& sql) { EXPECT_TRUE(ClsDatabase::GetSingleton()->ExecuteSQL(sql.c_str())) << sql; }

    void Seed()
    {
        admin = StoreUser("admin");
        anna = StoreUser("anna");
        ben = StoreUser("ben");
        ASSERT_EQ(admin, 1);
        annaClient = StoreClient("anna computer");
        benClient = StoreClient("ben computer");
        annaSession = StoreSession(anna, annaClient, annaToken, "2100-01-01 00:00:00");
        StoreSession(anna, 0, expiredToken, "2000-01-01 00:00:00");
        benSession = StoreSession(ben, benClient, benToken, "2100-01-01 00:00:00");
        annaService = StoreService(anna, "anna service");
        benService = StoreService(ben, "ben service");
        Execute("INSERT INTO Subscribables(id, name, stripeCode, paddleCode, bits) VALUES(1, 'Tier', '', '', 0)");
        Execute("INSERT INTO Plans VALUES (1, 1, 1, '0000-01-00', 4.99, 'plan_1', 'pri_1')");
        annaSubscription = StoreSubscription(anna, "sub_anna");
        benSubscription = StoreSubscription(ben, "sub_ben");

        ClsFeedback feedback;
        feedback.idUser = anna;
        feedback.name = "anna feedback";
        EXPECT_TRUE(feedback.Insert());
        annaFeedback = feedback.id;
        ClsAppEvent event;
        event.event = "app_started";
        event.appSessionId = "ANNASRUN";
        event.idUser = anna;
        event.datetime = ClsDateTime(2024, 3, 10, 9, 15, 0);
        event.received = event.datetime;
        EXPECT_TRUE(event.Insert());
        annaEvent = event.id;
        Execute("INSERT INTO Resets(value, email, done, timeout) VALUES('RESETANNA', 'anna@example.org', 0, "
                "'2100-01-01 00:00:00')");
        annaReset = std::stoll(Scalar("SELECT id FROM Resets WHERE value = 'RESETANNA'"));
    }

    ClsServerDispatcher m_dispatcher;
    std::filesystem::path m_savedFolder;
};
