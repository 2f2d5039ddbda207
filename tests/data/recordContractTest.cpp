// The contract every record class keeps, run over each of them: storing and loading, JSON with its null
// rules, the set's Sync under each flag, the load errors, a load's bound and the statements' column order.
// Records whose stored rows the program may not change or write at all keep the same contract with refusals in
// place of those writes.
#include "tests/data/recordContracts.h"
#include "tests/support/core/httpParameters.h"
#include "tests/support/core/statementLog.h"
#include "tests/support/data/recordFixture.h"

#include "core/formats/jsonParser.h"
#include "core/formats/jsonPrinter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr long s_nClient = 5;
// A load's bytes that no test reaches.
constexpr unsigned long long s_nUnbounded = ~0ULL;

// The id of the first record stored: the client's first generated one, unless the contract names another.
template <typename T> constexpr long long FirstId()
{
    if constexpr (requires { RecordContract<T>::firstId; })
        return RecordContract<T>::firstId;
    else
        return (static_cast<long long>(s_nClient) << 32) + 1;
}

// Equal in everything JSON carries: a record with fields that never travel names them in KeepUnsent, which
// copies them across before the comparison.
template <typename T> bool SameAsSent(T const& received, T const& sent)
{
    T kept = received;
    if constexpr (requires { RecordContract<T>::KeepUnsent(kept, sent); })
        RecordContract<T>::KeepUnsent(kept, sent);
    return !(kept != sent);
}

template <typename T> class RecordContractTest : public RecordFixture {
protected:
    using Contract = RecordContract<T>;
    using Set = typename Contract::Set;

    void SetUp() override
    {
        RecordFixture::SetUp();
        // Records from another client keep their ids; those of client 0 would be refused.
        UseClient(s_nClient);
        ASSERT_TRUE(Contract::CreateTables());
    }

    // A record the program never writes is stored as its rows are maintained outside it: by the generic row
    // insert.
    ClsPointer<T> Stored(int n)
    {
        ClsPointer<T> record(new T(Contract::Sample(n)));
        if constexpr (WritesOf<T>() == ContractWrites::none)
            EXPECT_TRUE(ClsRecordTable<T>::InsertRow(*record));
        else
            EXPECT_TRUE(record->Insert());
        return record;
    }

    // The stored record of that id, or an empty pointer.
    static ClsPointer<T> Reload(long long id)
    {
        Set set;
        ClsPointer<T> record;
        return set.Load(id, record) ? record : ClsPointer<T>();
    }

    static std::string Json(T record)
    {
        ClsJson json;
        EXPECT_TRUE(record.ToJson(json));
        ClsString text;
        ClsJsonPrinter().Print(json, text, false);
        return std::string(text);
    }
};

using RecordTypes = testing::Types<ClsCurrency, ClsSubscribable, ClsCountry, ClsCountryRegion, ClsUser, ClsSession,
    ClsClient, ClsSlide, ClsSlideFolder, ClsPlan, ClsPriceBandItem, ClsPriceBand, ClsProductItem, ClsProduct, ClsCoupon,
    ClsAddress, ClsTransactionItem, ClsTransaction, ClsOrderItem, ClsOrder, ClsSong, ClsAppEvent, ClsVisit, ClsReset,
    ClsReportItem, ClsReport, ClsFeedback, ClsFeedbackItem, ClsPlay, ClsSubscription, ClsService, ClsServiceItem>;
TYPED_TEST_SUITE(RecordContractTest, RecordTypes);

TYPED_TEST(RecordContractTest, InsertedRecordLoadsBackEqualUnderAClientRangedId)
{
    ClsPointer<TypeParam> first = this->Stored(1);
    ClsPointer<TypeParam> second = this->Stored(2);
    EXPECT_EQ(first->id, FirstId<TypeParam>());
    EXPECT_EQ(second->id, FirstId<TypeParam>() + 1);

    ClsPointer<TypeParam> loaded = this->Reload(second->id);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(*loaded != *second) << this->Json(*loaded);
    EXPECT_TRUE(*loaded != *first);

    if constexpr (WritesOf<TypeParam>() == ContractWrites::none) {
        TypeParam refused = RecordContract<TypeParam>::Sample(3);
        StatementLog log;
        EXPECT_FALSE(refused.Insert());
        EXPECT_TRUE(log.Statements().empty());
    }
}

TYPED_TEST(RecordContractTest, UpdateRewritesTheRowAndRefusesIdZeroWithoutAStatement)
{
    ClsPointer<TypeParam> stored = this->Stored(1);
    TypeParam changed = *stored;
    RecordContract<TypeParam>::Change(changed);
    bool const rewritten = WritesOf<TypeParam>() == ContractWrites::all;
    EXPECT_EQ(changed.Update(), rewritten);
    ClsPointer<TypeParam> loaded = this->Reload(stored->id);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(*loaded != (rewritten ? changed : *stored));

    TypeParam unstored = RecordContract<TypeParam>::Sample(2);
    StatementLog log;
    EXPECT_FALSE(unstored.Update());
    EXPECT_TRUE(log.Statements().empty());
}

TYPED_TEST(RecordContractTest, DeleteRemovesTheRowSoLoadByIdReportsNotFound)
{
    ClsPointer<TypeParam> kept = this->Stored(1);
    ClsPointer<TypeParam> removed = this->Stored(2);
    if constexpr (WritesOf<TypeParam>() != ContractWrites::all) {
        EXPECT_FALSE(removed->Delete());
        EXPECT_TRUE(this->Reload(removed->id));
        return;
    }
    EXPECT_TRUE(removed->Delete());
    EXPECT_EQ(removed->id, FirstId<TypeParam>() + 1); // the object keeps its id

    typename RecordContract<TypeParam>::Set set;
    ClsPointer<TypeParam> record;
    EXPECT_FALSE(set.Load(removed->id, record));
    EXPECT_STREQ(set.GetError(), "Not Found");
    EXPECT_TRUE(this->Reload(kept->id));
}

TYPED_TEST(RecordContractTest, JsonWritesNullIdsAndReadsBackEveryField)
{
    ClsJson json;
    TypeParam fresh;
    ASSERT_TRUE(fresh.ToJson(json));
    ClsJson const* id = json.GetMap().Lookup("id");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->GetType(), ClsJson::jsonNull);

    // Every field survives the text form, the id included.
    ClsPointer<TypeParam> stored = this->Stored(3);
    ClsJson parsed;
    ClsString error;
    ASSERT_TRUE(ClsJsonParser().Parse(this->Json(*stored).c_str(), parsed, error)) << error;
    TypeParam read = RecordContract<TypeParam>::Sample(1);
    ASSERT_TRUE(read.FromJson(parsed));
    EXPECT_TRUE(SameAsSent(read, *stored)) << this->Json(read);

    // An absent key resets its field: an empty object leaves a new, empty record.
    ClsJson empty;
    ASSERT_TRUE(read.FromJson(empty));
    TypeParam blank;
    // A record whose new form carries defaults other than 0 names the state an empty object leaves.
    if constexpr (requires { RecordContract<TypeParam>::Emptied(); })
        blank = RecordContract<TypeParam>::Emptied();
    EXPECT_TRUE(SameAsSent(read, blank)) << this->Json(read);
}

// Reply lists are written straight from their records: the bytes must be those of the record's printed tree, for
// a new record, stored ones as loaded back with their items, and one the suite never stores.
TYPED_TEST(RecordContractTest, WrittenJsonIsThePrintedTreesText)
{
    std::vector<ClsPointer<TypeParam>> records { ClsPointer<TypeParam>(new TypeParam),
        ClsPointer<TypeParam>(new TypeParam(RecordContract<TypeParam>::Sample(4))) };
    for (int n = 1; n <= 3; n++) {
        ClsPointer<TypeParam> stored = this->Stored(n);
        records.push_back(stored);
        ClsPointer<TypeParam> loaded = this->Reload(stored->id);
        ASSERT_TRUE(loaded);
        records.push_back(loaded);
    }
    for (ClsPointer<TypeParam> const& record : records) {
        ClsJsonPrinter out;
        ASSERT_TRUE(WriteRecordJson(*record, out));
        ClsString written;
        out.Finish(written);
        EXPECT_EQ(std::string(written), this->Json(*record));
    }
}

TYPED_TEST(RecordContractTest, SetJsonTextRoundTripKeepsEveryRecord)
{
    typename RecordContract<TypeParam>::Set stored;
    for (int n = 1; n <= 3; n++) {
        ClsPointer<TypeParam> record = this->Stored(n);
        stored.SetAt(record->id, record);
    }
    ClsString text;
    ClsJsonPrinter().Print(stored.ToJson(), text, false);

    typename RecordContract<TypeParam>::Set read;
    ASSERT_TRUE(read.FromJson(text));
    ASSERT_EQ(read.GetCount(), 3u);
    stored.ForEach([&](long long id, ClsPointer<TypeParam> const& record) {
        ClsPointer<TypeParam> const* copy = read.Lookup(id);
        EXPECT_TRUE(copy && SameAsSent(**copy, *record)) << id;
        return true;
    });
}

struct SyncCase {
    int flags;
    bool changed; // the record both sides hold was rewritten
    bool deleted; // the record only this side holds was deleted
    bool inserted; // the record only the other side holds was inserted
};

// A sync needs every write its flags ask for, or it changes nothing.
template <typename T> bool SyncAllowed(SyncCase const& c)
{
    switch (WritesOf<T>()) {
    case ContractWrites::all:
        return true;
    case ContractWrites::insertOnly:
        return !c.changed && !c.deleted;
    case ContractWrites::none:
        return false;
    }
    return false;
}

TYPED_TEST(RecordContractTest, SyncFollowsEachFlag)
{
    using Contract = RecordContract<TypeParam>;
    using Set = typename Contract::Set;
    ClsPointer<TypeParam> same = this->Stored(1);
    ClsPointer<TypeParam> differing = this->Stored(2);
    ClsPointer<TypeParam> onlyHere = this->Stored(3);
    TypeParam changed = *differing;
    Contract::Change(changed);
    TypeParam onlyThere = Contract::Sample(4);

    SyncCase const cases[] = {
        { 1, false, false, true },
        { 2, true, false, false },
        { 3, true, false, true },
        { 4, false, true, false },
        { 7, true, true, true },
    };
    ClsDatabase* database = ClsDatabase::GetSingleton();
    for (SyncCase const& c : cases) {
        // The received side as the server sends it: the new record without an id.
        ClsJson received;
        received.SetCount(3);
        same->ToJson(received[0ul]);
        changed.ToJson(received[1ul]);
        onlyThere.ToJson(received[2ul]);
        Set other;
        ASSERT_TRUE(other.FromJson(received));
        Set mine;
        ASSERT_TRUE(mine.Load(ClsString("id >= ") + ClsString(FirstId<TypeParam>())));

        // The outer transaction undoes each case, so the next starts from the same rows.
        ASSERT_TRUE(database->BeginTransaction());
        bool const allowed = SyncAllowed<TypeParam>(c);
        EXPECT_EQ(mine.Sync(other, c.flags), allowed) << c.flags;
        bool const changedRow = allowed && c.changed;
        bool const deleted = allowed && c.deleted;
        bool const inserted = allowed && c.inserted;

        Set now;
        ASSERT_TRUE(now.Load(ClsString("id >= ") + ClsString(FirstId<TypeParam>())));
        ClsPointer<TypeParam> const* pair = now.Lookup(differing->id);
        ASSERT_TRUE(pair) << c.flags;
        EXPECT_FALSE(**pair != (changedRow ? changed : *differing)) << c.flags;
        // A record whose id SQLite chooses may take the freed id of the deleted one, so the row is judged
        // by its content.
        ClsPointer<TypeParam> const* kept = now.Lookup(onlyHere->id);
        EXPECT_EQ(!kept || **kept != *onlyHere, deleted) << c.flags;
        EXPECT_TRUE(now.Lookup(same->id)) << c.flags;
        int copies = 0;
        now.ForEach([&](long long id, ClsPointer<TypeParam> const& record) {
            TypeParam expected = onlyThere;
            expected.id = id;
            // Fields the insert itself sets, such as a time stamp, are taken from the row.
            if constexpr (requires { Contract::AsInserted(expected, *record); })
                Contract::AsInserted(expected, *record);
            copies += SameAsSent(*record, expected) ? 1 : 0;
            return true;
        });
        EXPECT_EQ(copies, inserted ? 1 : 0) << c.flags;
        EXPECT_EQ(now.GetCount(), 3u + (inserted ? 1 : 0) - (deleted ? 1 : 0)) << c.flags;

        // Only the database changed: this side still holds what it held.
        EXPECT_EQ(mine.GetCount(), 3u);
        EXPECT_FALSE(**mine.Lookup(differing->id) != *differing);
        EXPECT_TRUE(database->Rollback());
    }
}

TYPED_TEST(RecordContractTest, AllEqualSyncRunsOnlyBeginAndCommit)
{
    for (int n = 1; n <= 4; n++)
        this->Stored(n);
    typename RecordContract<TypeParam>::Set mine;
    typename RecordContract<TypeParam>::Set other;
    ClsString where = ClsString("id >= ") + ClsString(FirstId<TypeParam>());
    ASSERT_TRUE(mine.Load(where));
    ASSERT_TRUE(other.Load(where));

    StatementLog log;
    EXPECT_TRUE(mine.Sync(other, syncAll));
    EXPECT_EQ(log.Statements(), (std::vector<std::string> { "BEGIN TRANSACTION;", "COMMIT;" }));
}

TYPED_TEST(RecordContractTest, LoadByParametersFiltersAndRefusesWithBadRequest)
{
    using Contract = RecordContract<TypeParam>;
    this->Stored(1);
    ClsPointer<TypeParam> wanted = this->Stored(2);

    // A record whose filter narrows nothing has no finding filter.
    if constexpr (requires { Contract::FilterFinding(*wanted); }) {
        typename Contract::Set found;
        ASSERT_TRUE(found.Load(Parameters({ Contract::FilterFinding(*wanted) }))) << found.GetError();
        ASSERT_EQ(found.GetCount(), 1u);
        EXPECT_TRUE(found.Lookup(wanted->id));
    }

    for (auto const& [name, value] : Contract::RefusedFilters()) {
        typename Contract::Set refused;
        EXPECT_FALSE(refused.Load(Parameters({ { name, value } }))) << name << "=" << value;
        EXPECT_STREQ(refused.GetError(), "Bad Request") << name << "=" << value;
        EXPECT_EQ(refused.GetCount(), 0u) << name << "=" << value;
    }
}

// The items the set's records hold together; 0 for records that own none.
template <typename Set> unsigned long ItemsHeld(Set const& set)
{
    using T = typename Set::Record;
    unsigned long held = 0;
    set.ForEach([&held](long long, ClsPointer<T> const& record) {
        if (T::Description().items.toJson)
            held += T::Description().items.toJson(*record).GetCount();
        return true;
    });
    return held;
}

// A list's bound holds for every record set, whatever its own load does: the load reads one row past the bound, which
// tells that more match, and none of the items of rows its caller then refuses; at the bound it reads every row with
// its items.
TYPED_TEST(RecordContractTest, ALoadUnderABoundReadsOneRowPastItWithoutItems)
{
    using Set = typename RecordContract<TypeParam>::Set;
    for (int n = 1; n <= 4; n++)
        this->Stored(n);
    ClsString const where = ClsString("id >= ") + ClsString(FirstId<TypeParam>());
    Set all;
    ASSERT_TRUE(all.Load(where));
    ASSERT_EQ(all.GetCount(), 4u);

    {
        ClsLoadBound<TypeParam> bound(2, s_nUnbounded);
        Set past;
        ASSERT_TRUE(past.Load(where)) << past.GetError();
        EXPECT_TRUE(bound.Past());
        EXPECT_EQ(past.GetCount(), 3u);
        EXPECT_EQ(ItemsHeld(past), 0u);
    }
    ClsLoadBound<TypeParam> bound(4, s_nUnbounded);
    Set whole;
    ASSERT_TRUE(whole.Load(where)) << whole.GetError();
    EXPECT_FALSE(bound.Past());
    EXPECT_EQ(whole.GetCount(), 4u);
    EXPECT_EQ(ItemsHeld(whole), ItemsHeld(all));
}

// A list's bytes hold alike, its records' items counted with them: the load stops at the first row past them, an
// item's as an owner's, and reads no items once the owners went past; at what the whole load counts it reads every
// row with its items, and a byte less is past.
TYPED_TEST(RecordContractTest, ALoadUnderABoundOfBytesStopsAtTheFirstRowPastThem)
{
    using Set = typename RecordContract<TypeParam>::Set;
    for (int n = 1; n <= 4; n++)
        this->Stored(n);
    ClsString const where = ClsString("id >= ") + ClsString(FirstId<TypeParam>());
    Set all;
    unsigned long long counted = 0;
    {
        ClsLoadBound<TypeParam> unbounded(4, s_nUnbounded);
        ASSERT_TRUE(all.Load(where)) << all.GetError();
        counted = unbounded.BytesRead();
    }
    ASSERT_EQ(all.GetCount(), 4u);
    unsigned long long owners = 0;
    all.ForEach([&owners](long long, ClsPointer<TypeParam> const& record) {
        owners += ClsRecordTable<TypeParam>::RowBytes(*record);
        return true;
    });
    bool const ownsItems = ItemsHeld(all) > 0;
    ASSERT_EQ(counted > owners, ownsItems);

    struct {
        unsigned long long most;
        unsigned long rows; // what the load reads
        unsigned long items;
        bool past;
    } const cases[] = {
        { 1, 1, 0, true },
        { owners, 4, ownsItems ? 1u : 0u, ownsItems },
        { counted - 1, 4, ItemsHeld(all), true },
        { counted, 4, ItemsHeld(all), false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE("at most " + std::to_string(c.most) + " bytes of " + std::to_string(counted));
        ClsLoadBound<TypeParam> bound(4, c.most);
        Set loaded;
        ASSERT_TRUE(loaded.Load(where)) << loaded.GetError();
        EXPECT_EQ(bound.Past(), c.past);
        EXPECT_FALSE(bound.PastRows());
        EXPECT_EQ(loaded.GetCount(), c.rows);
        EXPECT_EQ(ItemsHeld(loaded), c.items);
    }
}

std::string WithoutSpaces(char const* text)
{
    std::string result;
    for (char const* c = text; *c; c++) {
        if (*c != ' ')
            result += *c;
    }
    return result;
}

TYPED_TEST(RecordContractTest, GeneratedStatementsNameThePartsColumnsInOrder)
{
    using Contract = RecordContract<TypeParam>;
    using Table = ClsRecordTable<TypeParam>;
    EXPECT_EQ(WithoutSpaces(Table::InsertText()), WithoutSpaces(Contract::insertSql));
    // A record whose rows never change has no UPDATE to compare.
    if constexpr (requires { Contract::updateSql; }) {
        EXPECT_EQ(WithoutSpaces(Table::UpdateText()), WithoutSpaces(Contract::updateSql));
    }
    EXPECT_EQ(WithoutSpaces(Table::SelectText()), WithoutSpaces(Contract::selectSql));
}

} // namespace
