/*
 * Builds the message for a delete that a holding service blocked: the count of holding services
 * picks singular or plural wording, and up to three names are quoted with the rest counted. The id
 * form first asks ClsService which services hold the record, tracing when that read fails, and
 * builds the message from whatever use it got.
 */
#include "view/operator/deleteFailure.h"

#include "core/base/trace.h"

namespace {

constexpr unsigned long kNamesGiven = 3;

// "the service "A"", "the services "A", "B" and 2 more", or without a name to give "a service", "3 services".
ClsString Where(ClsServiceUse const& use)
{
    ClsString where;
    if (use.names.IsEmpty()) {
        if (use.count == 1)
            where = "a service";
        else
            where.Format("%ld services", use.count);
        return where;
    }
    ClsList<ClsString> parts;
    for (ClsString const& name : use.names) {
        if (parts.GetCount() == kNamesGiven)
            break;
        parts.AddTail("\"" + name + "\"");
    }
    // Names A, B, C and D with a count of 5 give parts "A", "B", "C" and "2 more", joined as the
    // services "A", "B", "C" and 2 more.
    long const rest = use.count - long(parts.GetCount());
    if (rest > 0) {
        ClsString more;
        more.Format("%ld more", rest);
        parts.AddTail(more);
    }
    where = use.count == 1 ? "the service " : "the services ";
    unsigned long index = 0;
    for (ClsString const& part : parts) {
        if (index > 0)
            where += index + 1 == parts.GetCount() ? " and " : ", ";
        where += part;
        index++;
    }
    return where;
}

} // namespace

ClsString DeleteFailedMessage(char const* what, ClsServiceUse const& use)
{
    ClsString message;
    message.Format("Failed to delete %s.", what);
    // A count of 0 gives only the first sentence.
    if (use.count > 0) {
        message += " It is used in " + Where(use) + ": remove it from ";
        message += use.count == 1 ? "that service first." : "those services first.";
    }
    return message;
}

ClsString DeleteFailedMessage(char const* what, char const* itemColumn, long long id)
{
    ClsServiceUse use;
    if (!ClsService::Holding(itemColumn, id, use))
        Trace("Failed to read the services holding %s %lld\n", what, id);
    return DeleteFailedMessage(what, use);
}
