/*
 * Builds and reads form bodies as an ordered list of name-value pairs. Add appends after the tail,
 * Get scans from the head for the first match, ToString joins the encoded pairs with "&", and
 * FromString clears the list and adds each decoded piece in order.
 */
#include "core/formUrlEncoded.h"

#include "core/codecs.h"

bool ClsFormUrlEncoded::Add(ClsString const& name, ClsString const& value)
{
    return InsertAfter(m_pTail, ClsHttpParameter { name, value });
}

bool ClsFormUrlEncoded::Get(ClsString const& name, ClsString& value) const
{
    for (auto* node = m_pHead; node != nullptr; node = node->next) {
        if (node->data.name == name) {
            value = node->data.value;
            return true;
        }
    }
    return false;
}

bool ClsFormUrlEncoded::Clear()
{
    RemoveAll();
    return true;
}

ClsString ClsFormUrlEncoded::ToString() const
{
    ClsString text;
    for (auto* node = m_pHead; node != nullptr; node = node->next) {
        // Only the head pair goes without a leading "&", so the text never starts with one.
        if (node != m_pHead)
            text += "&";
        text += FormUrlEncode(node->data.name);
        text += "=";
        text += FormUrlEncode(node->data.value);
    }
    return text;
}

bool ClsFormUrlEncoded::FromString(ClsString const& text)
{
    Clear();
    ClsList<ClsString> pieces;
    text.Split("&", pieces);
    for (auto* node = pieces.m_pHead; node != nullptr; node = node->next) {
        ClsString const& piece = node->data;
        size_t equals = piece.Find("=", false);
        bool hasValue = equals != static_cast<size_t>(-1);
        ClsString name = FormUrlDecode(hasValue ? piece.Left(equals) : piece);
        // An empty piece, or one such as "=x" whose name part is empty, is dropped rather than
        // added.
        if (name.IsEmpty())
            continue;
        Add(name, hasValue ? FormUrlDecode(piece.Mid(equals + 1)) : ClsString());
    }
    return true;
}
