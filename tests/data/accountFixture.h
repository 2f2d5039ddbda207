// The fixture of the account tests: the record fixture with the tables of users, clients and sessions (and
// of addresses, which users refer to), and helpers that store accounts and sign in without going through a
// session's insert, which would change who is signed in.
#pragma once

#include "data/address.h"
#include "data/client.h"
#include "data/session.h"
#include "data/user.h"
#include "tests/data/schemaTables.h"
#include "tests/support/data/commerceFixture.h"

#include <set>
#include <string>

class AccountFixture : public CommerceFixture {
protected:
    void SetUp() override
    {
        CommerceFixture::SetUp();
        // A client number, so that no generated user id is 1, the administrator's.
        UseClient(5);
        ASSERT_TRUE(ClsAddress::Upgrade(0, 1));
        ASSERT_TRUE(ClsUser::Upgrade(0, 1));
        ASSERT_TRUE(ClsSession::Upgrade(0, 1));
        ASSERT_TRUE(StepTables({ &ClsClient::Upgrade }));
    }

    static ClsUser Account(char const* username, long maxClients = 3)
    {
        ClsUser user;
        user.username = username;
        user.email = (std::string(username) + "@example.org").c_str();
        user.password = "password";
        user.name = (std::string("Name of ") + username).c_str();
        user.maxClients = maxClients;
        return user;
    }

    static long long StoreUser(char const* username, long maxClients = 3)
    {
        ClsUser user = Account(username, maxClients);
        EXPECT_TRUE(user.Insert()) << user.GetError();
        return user.id;
    }

    static long long StoreClient(char const* name)
    {
        ClsClient client;
        client.name = name;
        EXPECT_TRUE(client.Insert()) << client.GetError();
        return client.id;
    }

    // Stores the session as it is and leaves the current session as it was.
    static long long StoreSession(
        long long idUser, long long idClient, char const* value, ClsDateTime timeout = ClsDateTime(2030, 1, 1, 0, 0, 0))
    {
        ClsSession current = *ClsSession::GetCurrentSession();
        ClsSession session;
        session.idUser = idUser;
        session.idClient = idClient;
        session.value = value;
        session.timeout = timeout;
        EXPECT_TRUE(session.Insert()) << session.GetError();
        ClsSession::SetCurrentSession(current);
        return session.id;
    }

    // The ids a set of records holds.
    template <typename Set> static std::set<long long> Ids(Set const& set)
    {
        std::set<long long> ids;
        set.ForEach([&ids](long long id, auto const&) {
            ids.insert(id);
            return true;
        });
        return ids;
    }

    static void SignIn(long long idUser, long long idClient = 0, long long id = 0)
    {
        ClsSession session;
        session.id = id;
        session.idUser = idUser;
        session.idClient = idClient;
        ClsSession::SetCurrentSession(session);
    }
};
