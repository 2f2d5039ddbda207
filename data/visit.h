// ClsVisit, the server's log of web page visits: when, from where, which page, which browser and platform
// the User-Agent names, who was signed in, and when the same address last came. The table exists only on
// the server; the program itself never builds a visit.
#pragma once

#include "core/base/map.h"
#include "core/net/httpMessage.h"
#include "core/storage/dataObject.h"
#include "core/system/datetime.h"

class ClsVisit : public ClsDataObject<ClsVisit> {
public:
    static ClsRecordDescription<ClsVisit> const& Description();

    // Fills lastdatetime from the previous visit of the same address, then stores the visit.
    [[nodiscard]] bool Insert() override;
    // A stored visit is never changed or removed.
    [[nodiscard]] bool Update() const override { return false; }
    [[nodiscard]] bool Delete() override { return false; }

    // The page from the request's path, the browser and platform from its User-Agent headers (the last one
    // wins); the caller sets the rest.
    bool setFromRequest(ClsHttpRequest const& request);

    ClsDateTime datetime;
    ClsString ip;
    ClsString country;
    ClsString page; // the path without its leading "/" and a trailing ".htm"
    ClsString browser;
    ClsString platform;
    long long idUser = 0; // the signed-in visitor; 0 = none
    ClsDateTime lastdatetime; // the same address's previous visit; null for the first

    // Address to the time of its latest visit: filled from the table by the first insert that finds it
    // empty, then kept up by every insert of this process. Not locked: inserts run on one thread.
    static ClsMap<ClsString, ClsDateTime> s_lastDateTimeLookup;
};
