// ClsReportItem, one labelled line of a server report: a fixed text, or a stored query whose first result
// is shown in its place when the lines are loaded. The rows are maintained outside the program, which only
// reads them; ClsReportSet (data/report.h) attaches them to their reports.
#pragma once

#include "core/storage/dataObject.h"

class ClsReportItem : public ClsDataObject<ClsReportItem> {
public:
    static ClsRecordDescription<ClsReportItem> const& Description();

    // The program never writes report lines.
    [[nodiscard]] bool Insert() override { return false; }
    [[nodiscard]] bool Update() const override { return false; }
    [[nodiscard]] bool Delete() override { return false; }

    long long idReport = 0;
    ClsString name; // the line's label
    ClsString value; // a fixed text, or a query beginning with "SELECT" until the load resolves it
};

class ClsReportItemList : public ClsDataObjectList<ClsReportItem> {
public:
    using ClsDataObjectList<ClsReportItem>::Load;
    // Appends the matching lines in id order, each query value replaced by its first result; a query that
    // is refused, fails or yields no row stays as its text.
    [[nodiscard]] bool Load(ClsString const& where);
    // Lines are loaded only through the one-argument Load, so every load resolves the queries; this one (and
    // the loads by id, parameters and list, which go through it) loads nothing.
    [[nodiscard]] bool Load(ClsString const& where, ClsString const& order) override;
};
