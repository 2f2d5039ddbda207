// ClsReport, a named query of the server with the labelled lines (data/reportItem.h) that go with it, and
// ClsReportSet, which loads only the reports the signed-in user may see: the administrator sees all, anyone
// else those the table ReportPermissions grants. The rows are maintained outside the program.
#pragma once

#include "core/storage/dataObject.h"
#include "data/reportItem.h"

class ClsReport : public ClsDataObject<ClsReport> {
public:
    static ClsRecordDescription<ClsReport> const& Description();

    // The program never writes reports.
    [[nodiscard]] bool Insert() override { return false; }
    [[nodiscard]] bool Update() const override { return false; }
    [[nodiscard]] bool Delete() override { return false; }
    // The SQL text never travels: JSON carries the id, the name and the lines, and reading leaves sql as
    // it was. The lines are compared too, pairwise in order.

    ClsString name;
    ClsString sql; // with "?" for the parameters the request's lines supply, in line order
    ClsReportItemList items; // in id order when loaded; copies share the line records
};

class ClsReportSet : public ClsDataObjectSet<ClsReport> {
public:
    using ClsDataObjectSet<ClsReport>::Load;
    // The reports that match and that the current session may see, each with its lines.
    [[nodiscard]] bool Load(ClsString const& where) override;
};

// Who may see which report: one row of ReportPermissions per user and report. Only its table exists.
class ClsReportPermission {
public:
    [[nodiscard]] static bool Upgrade(long from, long to);
};
