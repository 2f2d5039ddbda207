// Whether the client's database holds a list as the server served it: every record of the reply, with every
// member the server wrote as the server wrote it (the client keeps members the server leaves out, as the
// password). For the tests that synchronise with the program's own server.
#pragma once

#include "core/formats/jsonParser.h"

#include <string>

// The differences, one a line; empty when the stored set matches the reply. An empty or unreadable reply counts
// as a difference: nothing compared shows nothing. Call it where the database may be used.
template <typename Set> std::string StoredAsServed(std::string const& served)
{
    ClsJson remote;
    ClsString error;
    if (!ClsJsonParser().Parse(served.c_str(), remote, error))
        return "not JSON: " + served;
    if (remote.GetCount() == 0)
        return "nothing served: " + served;
    Set set;
    if (!set.Load(ClsString()))
        return "the stored set does not load";
    ClsJson local = set.ToJson();
    std::string differences;
    if (local.GetCount() != remote.GetCount()) {
        differences += std::to_string(local.GetCount()) + " stored, " + std::to_string(remote.GetCount())
            + " served: " + served + "\n";
    }
    for (unsigned long i = 0; i < remote.GetCount(); i++) {
        ClsJson const& theirs = remote[i];
        ClsJson const* ours = nullptr;
        for (unsigned long j = 0; j < local.GetCount(); j++) {
            if (local[j]["id"].GetInteger() == theirs["id"].GetInteger())
                ours = &local[j];
        }
        if (!ours) {
            differences += "not stored: " + std::string(theirs.GetString()) + "\n";
            continue;
        }
        theirs.GetMap().ForEach([&](ClsString const& key, ClsJson const& value) {
            if (!((*ours)[key] == value)) {
                differences += std::string(key) + ": " + std::string((*ours)[key].GetString()) + " stored, "
                    + std::string(value.GetString()) + " served\n";
            }
            return true;
        });
    }
    return differences;
}
