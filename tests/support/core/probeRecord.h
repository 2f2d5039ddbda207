// A test-only record with a field of every kind and flag, and switches that make its permission questions,
// its JSON and its writes fail, so the templates can be driven into the paths real records rarely take.
#pragma once

#include "core/storage/dataObject.h"
#include "core/system/date.h"
#include "core/system/dateinterval.h"
#include "core/system/datetime.h"

class ClsProbe : public ClsDataObject<ClsProbe> {
public:
    static ClsRecordDescription<ClsProbe> const& Description();

    long long idOwner = 0; // stored as NULL for 0, never updated
    long long idParent = 0; // stored as 0 for 0
    long count = 0;
    double amount = 0.0;
    bool active = false;
    ClsString name; // enciphered in server mode
    ClsString secret; // kept out of JSON in server mode
    ClsString label; // column "label_text", JSON key "label"
    ClsDate day;
    ClsDateTime moment;
    ClsDateInterval span;
    ClsString note; // not compared
    ClsString memo; // JSON only, no column

    // Test switches, not part of the record.
    bool refuseDelete = false;
    bool refuseUpdate = false;
    bool failToJson = false;

    bool canDelete() override { return !refuseDelete && ClsDataObject::canDelete(); }
    bool canUpdate() override { return !refuseUpdate && ClsDataObject::canUpdate(); }
    // An element with "fail": true does not read.
    bool FromJson(ClsJson const& json) override { return ClsDataObject::FromJson(json) && !json["fail"].GetBoolean(); }
    bool ToJson(ClsJson& json) override
    {
        ClsDataObject::ToJson(json);
        return !failToJson;
    }
};

class ClsProbeSet : public ClsDataObjectSet<ClsProbe> { };

class ClsProbeList : public ClsDataObjectList<ClsProbe> { };

inline ClsRecordDescription<ClsProbe> const& ClsProbe::Description()
{
    using Field = ClsRecordField<ClsProbe>;
    static constexpr Field s_fields[] = {
        Field::Id(),
        Field::Reference("idOwner", &ClsProbe::idOwner).Flags(fieldNotUpdated),
        Field::RequiredReference("idParent", &ClsProbe::idParent),
        Field::Integer("count", &ClsProbe::count),
        Field::Real("amount", &ClsProbe::amount),
        Field::Boolean("active", &ClsProbe::active),
        Field::Text("name", &ClsProbe::name).Flags(fieldEncrypted),
        Field::Text("secret", &ClsProbe::secret).Flags(fieldClientJsonOnly),
        Field::Text("label_text", &ClsProbe::label).Key("label"),
        Field::Date("day", &ClsProbe::day),
        Field::DateTime("moment", &ClsProbe::moment),
        Field::Interval("span", &ClsProbe::span),
        Field::Text("note", &ClsProbe::note).Flags(fieldNotCompared),
        Field::Text("memo", &ClsProbe::memo).NoColumn(),
    };
    static constexpr char const* s_create[] = {
        "CREATE TABLE Probes (id INTEGER PRIMARY KEY,idOwner INTEGER NULL,idParent INTEGER NOT NULL,count INTEGER "
        "NOT NULL,amount REAL NOT NULL,active INTEGER NOT NULL,name TEXT NOT NULL,secret TEXT NOT NULL,label_text "
        "TEXT NOT NULL,day TEXT NOT NULL,moment REAL NOT NULL,span TEXT NOT NULL,note TEXT NOT NULL)",
    };
    static constexpr ClsSchemaStep s_schema[] = { { 0, 1, s_create } };
    static constexpr ClsFilterRule s_filters[] = {
        { "id", "id = %s", ClsFilterValue::integer },
        { "name", "name LIKE %s", ClsFilterValue::contains },
    };
    static constexpr ClsRecordDescription<ClsProbe> s_description {
        .table = "Probes",
        .fields = s_fields,
        .schema = s_schema,
        .filters = s_filters,
    };
    return s_description;
}
