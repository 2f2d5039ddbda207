// The process locale for one test scope. The program runs under the operator's locale (setlocale(LC_ALL, "")),
// so the tests of data forms run under German too: a decimal comma and other day and month names.
#pragma once

#include <clocale>
#include <gtest/gtest.h>
#include <string>

constexpr char s_germanLocale[] = "de_DE.UTF-8";
// The reason to give GTEST_SKIP when the locale cannot be set.
constexpr char s_germanLocaleMissing[]
    = "the de_DE.UTF-8 locale is not installed here (scripts/install-deps.sh generates it)";

// Sets the locale of the category and puts the previous one back at the end of the scope.
class LocaleScope {
public:
    explicit LocaleScope(char const* name, int category = LC_ALL)
        : m_category(category)
        , m_previous(setlocale(category, nullptr))
        , m_bSet(setlocale(category, name) != nullptr)
    {
    }
    ~LocaleScope() { setlocale(m_category, m_previous.c_str()); }
    LocaleScope(LocaleScope const&) = delete;
    LocaleScope& operator=(LocaleScope const&) = delete;

    // False when the system has no such locale; the previous one is still in force then.
    bool IsSet() const { return m_bSet; }

private:
    int m_category;
    std::string m_previous;
    bool m_bSet;
};

// Runs the checks once in the C locale and once in German, each failure naming the locale it came from; the
// test is skipped when German is not installed.
template <typename Checks> void InCAndGermanLocales(Checks&& checks)
{
    for (char const* locale : { "C", s_germanLocale }) {
        LocaleScope scope(locale);
        if (!scope.IsSet())
            GTEST_SKIP() << s_germanLocaleMissing;
        SCOPED_TRACE(locale);
        checks();
    }
}
