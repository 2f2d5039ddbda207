/*
 * Keeps a form body as name-value pairs in insertion order and converts it to and from text. Names
 * may repeat; Get answers with the first of them. FromString clears the list before reading, so
 * its result never mixes with earlier pairs.
 */
#include "core/formats/formUrlEncoded.h"

#include "core/formats/codecs.h"

bool ClsFormUrlEncoded::Add(ClsString const& name, ClsString const& value)
{
    // A duplicate name is appended too, not merged.
    return AddTail(ClsHttpParameter { name, value });
}

bool ClsFormUrlEncoded::Get(ClsString const& name, ClsString& value) const
{
    for (ClsHttpParameter const& pair : *this) {
        if (pair.name == name) {
            value = pair.value;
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
    for (ClsHttpParameter const& pair : *this) {
        // Every pair writes at least "=", so the text has content after the first pair and no "&"
        // comes first.
        if (text.HasContent())
            text += "&";
        text += FormUrlEncode(pair.name);
        text += "=";
        text += FormUrlEncode(pair.value);
    }
    return text;
}

bool ClsFormUrlEncoded::FromString(ClsString const& text)
{
    Clear();
    ClsList<ClsString> pieces;
    text.Split("&", pieces);
    for (ClsString const& piece : pieces) {
        size_t equals = piece.Find("=");
        // Without "=" the piece is a name whose value is empty.
        bool hasValue = equals != ClsString::NotFound;
        ClsString name = FormUrlDecode(hasValue ? piece.Left(equals) : piece);
        if (name.IsEmpty())
            continue;
        Add(name, hasValue ? FormUrlDecode(piece.Mid(equals + 1)) : ClsString());
    }
    // Pieces that cannot form a pair are skipped, so reading always succeeds.
    return true;
}
