// ClsServiceItem, one entry of a service's running order: a song, a free slide or a whole slide folder.
// Items travel inside their service (data/service.h), which loads, stores and compares them with itself.
#pragma once

#include "core/storage/dataObject.h"

class ClsServiceItem : public ClsDataObject<ClsServiceItem> {
public:
    static ClsRecordDescription<ClsServiceItem> const& Description();

    long long idService = 0; // stored as a number also when 0
    long sequence = 0; // position in the service, from 0
    // The item names one of these; the screens decide which. 0 = none, stored as NULL.
    long long idSong = 0;
    long long idSlide = 0;
    long long idSlideFolder = 0;
};

// A service's items in running order.
class ClsServiceItemList : public ClsDataObjectList<ClsServiceItem> { };
