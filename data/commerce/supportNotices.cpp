/*
 * Answers whether a sender's notice is due through the keyed backoff, and builds a notice's
 * closing paragraphs.
 */
#include "data/commerce/supportNotices.h"

#include <string>

bool ClsSupportNotices::Due(ClsString const& sender, unsigned long long& held)
{
    return m_announced.Admit(std::string(sender), held);
}

ClsString ClsSupportNotices::Paragraphs(char const* things, char const* sender, unsigned long long held)
{
    ClsString text;
    // A held count of 0 leaves out the first paragraph.
    if (held > 0)
        text.Format("<p>%llu more %s from the same %s were stored without a notice since the last one.</p>\n", held,
            things, sender);
    std::string capitalised(things);
    // Only a leading ASCII lower-case letter is raised, so "uploads" becomes "Uploads".
    if (!capitalised.empty() && capitalised[0] >= 'a' && capitalised[0] <= 'z')
        capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
    ClsString rule;
    // 600000 ms divided by 60000 gives 10 minutes.
    rule.Format("<p>%s from the same %s within %llu minutes are stored without a notice.</p>\n", capitalised.c_str(),
        sender, s_nQuietMs / 60000);
    return text + rule;
}
