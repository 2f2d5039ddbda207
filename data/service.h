// ClsService, a named running order of the signed-in user, with its items (data/serviceItem.h) inside it:
// its loads, writes, comparisons and JSON take the items along (the items entry of its description). The service
// screens build and play them; the server synchronisation brings the stored ones in line with the server's
// (ClsServiceSet::Sync).
#pragma once

#include "core/storage/dataObject.h"
#include "data/serviceItem.h"

// The services whose items hold one song or slide: what a delete of it that the database refused was stopped by.
struct ClsServiceUse {
    long count = 0; // every service holding it, whoever's
    ClsList<ClsString> names; // of those ClsServiceList would list, by name
};

class ClsService : public ClsDataObject<ClsService> {
public:
    static ClsRecordDescription<ClsService> const& Description();

    // A service belongs to its user.
    bool canChange() override;
    // Stores the service and its items, numbered afresh from 0 in list order, or nothing.
    [[nodiscard]] bool Insert() override;
    // The service's own row: its name (the owner never changes). False for id 0.
    [[nodiscard]] bool UpdateInternal() const;
    // Rewrites the name and brings the stored items in line with the items in memory, or changes nothing.
    // Every item in memory is this service's, whatever service it named; the sequences are stored as the items
    // carry them.
    [[nodiscard]] bool Update() const override;
    // Rewrites the name and brings the stored items in line with the other's, each of them the other's.
    [[nodiscard]] bool Sync(ClsService const& other) override;
    // What one account may hold on the server: more than any church keeps, few enough that a read or a search of
    // all of an account's services stays quick. Names are measured in characters, items over all its services.
    static constexpr unsigned long s_nLongestName = 200;
    static constexpr long s_nMostServices = 10000;
    static constexpr long s_nMostItems = 100000;
    // Whether the signed-in account holds no more services and items than those; false with the reason in
    // refusal, or with refusal empty when they cannot be counted. The server asks after each write of services,
    // inside its transaction, and undoes a write that went past them.
    [[nodiscard]] static bool WithinBounds(ClsString& refusal);
    // Rows made before this computer had its client number lie in the range of client 0, which is the
    // server's own: a downloaded service or item with the same id would be refused as a duplicate. Once the
    // computer has its number, the services made signed out there move into its range with their items (the
    // server's own rows always have an owner). True when nothing needed moving; false leaves every row as it was.
    [[nodiscard]] static bool MoveOutOfServerRange();
    // Rows numbered while this computer held a number it could not use lie in the range that number's ids wrapped
    // into: another computer's, whose services a download may bring under the same ids, or one no computer has.
    // Once the computer has a number of its own, every service and item of that range moves into its range, with
    // the items of each service. Nothing tells the computer's own from a service it downloaded from there; such a
    // one moves too, and the next download brings it again under its own id. True when nothing needed moving, or the
    // number wrapped into the server's range, whose rows MoveOutOfServerRange tells apart, or into the computer's
    // own; false leaves every row as it was.
    [[nodiscard]] static bool MoveOutOfRangeOf(long long number);
    // The services whose items name id in itemColumn ("idSong" or "idSlide"). False when they cannot be read.
    [[nodiscard]] static bool Holding(char const* itemColumn, long long id, ClsServiceUse& use);

    long long idUser = 0; // the owner; 0 = none
    ClsString name;
    ClsServiceItemList items; // in running order; copies share the item records
};

// The signed-in user's services, each with its items in sequence order.
class ClsServiceSet : public ClsDataObjectSet<ClsService> {
public:
    using ClsDataObjectSet<ClsService>::Load;
    // Signed out, it loads none.
    [[nodiscard]] bool Load(ClsString const& where) override;
};

// The same, in the order asked for; signed out, it lists the services that have no owner.
class ClsServiceList : public ClsDataObjectList<ClsService> {
public:
    using ClsDataObjectList<ClsService>::Load;
    [[nodiscard]] bool Load(ClsString const& where, ClsString const& order) override;
};
