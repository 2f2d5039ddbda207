// The message of a refused delete of a song or a slide: how the services that hold it are told, named up to three
// and counted beyond, those of another account only counted.
#include "view/operator/deleteFailure.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(DeleteFailureTest, TheServicesHoldingTheRecordAreNamedUpToThreeAndCountedBeyond)
{
    struct Case {
        long count;
        std::vector<char const*> names;
        char const* message;
    } const cases[] = {
        { 0, {}, "Failed to delete song." },
        { 1, { "Sunday" },
            "Failed to delete song. It is used in the service \"Sunday\": remove it from that service "
            "first." },
        { 2, { "Easter", "Sunday" },
            "Failed to delete song. It is used in the services \"Easter\" and \"Sunday\": remove it from those "
            "services first." },
        { 5, { "A", "B", "C", "D", "E" },
            "Failed to delete song. It is used in the services \"A\", \"B\", \"C\" and 2 more: remove it from those "
            "services first." },
        { 3, { "Sunday" },
            "Failed to delete song. It is used in the services \"Sunday\" and 2 more: remove it from those services "
            "first." },
        { 1, {}, "Failed to delete song. It is used in a service: remove it from that service first." },
        { 4, {}, "Failed to delete song. It is used in 4 services: remove it from those services first." },
    };
    for (Case const& c : cases) {
        ClsServiceUse use;
        use.count = c.count;
        for (char const* name : c.names)
            use.names.AddTail(name);
        EXPECT_EQ(std::string(DeleteFailedMessage("song", use)), c.message);
    }
}

} // namespace
