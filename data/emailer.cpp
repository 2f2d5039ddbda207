/*
 * A lazily created singleton whose SendEmail hands each mail to a static sink. The sink belongs to
 * the class, not the instance, so it survives Free and a later GetSingleton.
 */
#include "data/emailer.h"

#include "core/base/trace.h"

#include <utility>

ClsEmailer* ClsEmailer::s_pSingleton = nullptr;
ClsEmailer::Sink ClsEmailer::s_sink;

ClsEmailer* ClsEmailer::GetSingleton()
{
    if (!s_pSingleton)
        s_pSingleton = new ClsEmailer;
    return s_pSingleton;
}

void ClsEmailer::Free()
{
    delete s_pSingleton;
    s_pSingleton = nullptr;
}

bool ClsEmailer::SendEmail(ClsString const& from, ClsString const& to, ClsString const& text)
{
    // False both when no sink is installed and when the sink refuses the mail.
    if (s_sink && s_sink(from, to, text))
        return true;
    Trace("Error: Emailer failed to add email to queue. Email lost\n");
    return false;
}

void ClsEmailer::SetSinkForTesting(Sink sink)
{
    s_sink = std::move(sink);
}
