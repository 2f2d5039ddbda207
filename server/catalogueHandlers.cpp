#include "server/catalogueHandlers.h"

#include "server/setHandler.h"

#include <span>

namespace {

struct ClsBestFor {
    char const* tag;
    char const* match; // the currency's id as text, or the country's code
};

// The seeded currencies by id.
constexpr ClsBestFor s_currencies[] = {
    { "en-US", "1" },
    { "en-GB", "2" },
    { "en-AU", "3" },
    { "en-CA", "4" },
    { "en-NZ", "5" },
    { "en-ZA", "6" },
};

// By code: the seeded countries are numbered alphabetically, so no fixed id names these two.
constexpr ClsBestFor s_countries[] = {
    { "en-US", "US" },
    { "en-GB", "GB" },
};

// The tag compares exactly, case and all.
bool IsBest(std::span<ClsBestFor const> table, ClsString const& tag, ClsString const& match)
{
    for (ClsBestFor const& best : table) {
        if (tag == best.tag && match == best.match)
            return true;
    }
    return false;
}

// Only a reply that lists records is rewritten; an error's body stays the error.
template <typename Set, typename Match>
void MarkBest(Set& set, ClsHttpRequest const& request, ClsHttpResponse const& response, ClsString& text,
    std::span<ClsBestFor const> table, Match match)
{
    ClsString language;
    if (response.status != 200 || !request.getHeader("Accept-Language", language))
        return;
    size_t const comma = language.Find(",");
    ClsString const tag = comma == ClsString::NotFound ? language : language.Left(comma);
    ClsString array = "[";
    set.ForEach([&](long long, ClsPointer<typename Set::Record> const& record) {
        ClsJson json;
        record->ToJson(json);
        if (IsBest(table, tag, match(*record)))
            json.AddObject("best", CreateJsonBoolean(true));
        if (array.Length() > 1)
            array += ",";
        array += CompactJson(json);
        return true;
    });
    text = array + "]";
}

} // namespace

bool ProcessRequest(ClsCurrencySet& set, ClsHttpRequest const& request, ClsString const& body,
    ClsHttpResponse& response, ClsString& text)
{
    ProcessRequest<ClsCurrencySet>(set, request, body, response, text);
    MarkBest(
        set, request, response, text, s_currencies, [](ClsCurrency const& currency) { return ClsString(currency.id); });
    return true;
}

bool ProcessRequest(ClsCountrySet& set, ClsHttpRequest const& request, ClsString const& body, ClsHttpResponse& response,
    ClsString& text)
{
    ProcessRequest<ClsCountrySet>(set, request, body, response, text);
    MarkBest(set, request, response, text, s_countries, [](ClsCountry const& country) { return country.code; });
    return true;
}
