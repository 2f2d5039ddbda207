// ClsAppEvent, one usage event of a running copy of the program (its start, its close, a song played): the
// client fills one and posts its JSON to the server, which adds what it saw of the request and stores the
// event, once, in AppEvents. The table exists only on the server.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/datetime.h"

class ClsAppEvent : public ClsDataObject<ClsAppEvent> {
public:
    static ClsRecordDescription<ClsAppEvent> const& Description();

    // Anyone may report an event; a stored one is never changed or removed.
    bool canInsert() override { return true; }
    bool canUpdate() override { return false; }
    bool canDelete() override { return false; }
    [[nodiscard]] bool Update() const override { return false; }
    [[nodiscard]] bool Delete() override { return false; }

    ClsDateTime datetime; // when it happened, by the sender's clock
    ClsDateTime received; // when the server received it
    ClsString event; // as "app_started"
    long long idUser = 0; // the signed-in user of the posting request; 0 = none
    long long idClient = 0; // the client of the posting request; 0 = none
    ClsString anonymousId; // the same for one installation
    ClsString appSessionId; // the same for one run of the program
    ClsString ip; // the sender's address as the server saw it
    ClsString platform;
    ClsString appVersion;
    ClsString payload; // JSON text of the details, kept and sent as a string
};

class ClsAppEventSet : public ClsDataObjectSet<ClsAppEvent> {
public:
    using ClsDataObjectSet<ClsAppEvent>::Load;
    // The matching events; on the server only those the signed-in user sent, since every event names its
    // sender's user, client and address.
    [[nodiscard]] bool Load(ClsString const& where) override;
};
