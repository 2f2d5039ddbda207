// Writes a ClsJson as JSON text: request bodies for the server and JSON columns of the local database.
// What it writes, core/formats/jsonParser.h reads back.
#pragma once

#include "core/base/string2.h"

#include <cstring>

class ClsJson;

class ClsJsonPrinter {
public:
    ClsJsonPrinter();
    ~ClsJsonPrinter();
    ClsJsonPrinter(ClsJsonPrinter const&) = delete;
    ClsJsonPrinter& operator=(ClsJsonPrinter const&) = delete;

    // Compact text without any space, or with pretty set, members and elements on lines of their own indented
    // by two spaces a level. Objects list their members in their map's visiting order. Always true.
    bool Print(ClsJson const& value, ClsString& output, bool pretty);

    // Compact text written piece by piece, for a reply made straight from its records with no tree in between:
    // the same bytes Print writes for the tree they would have built. Each value and each member's key takes its
    // comma itself; Finish hands the text over and leaves the printer empty.
    void OpenObject() { OpenValue('{'); }
    void CloseObject() { CloseValue('}'); }
    void OpenArray() { OpenValue('['); }
    void CloseArray() { CloseValue(']'); }
    // The member's name; its value follows.
    void Key(char const* name);
    // The same from a name prepared once by PrepareKey, for names written over and over.
    void PreparedKey(ClsString const& prepared);
    static ClsString PrepareKey(char const* name);
    void Value(ClsJson const& value);
    // An integer value, or null: what a node of either prints, without the node.
    void Integer(long long value);
    void Null();
    // A string value, up to the first NUL byte as a string node prints.
    void Quoted(char const* text);
    void Finish(ClsString& output) { TakeOutput(output); }

private:
    friend class ClsJson;
    friend ClsString JsonEscape(ClsString text);
    enum class RealForm { trimmed, sixDecimals };

    // ClsJson::GetString's text of an object or array: compact, reals with six decimals.
    static ClsString CompactText(ClsJson const& value);

    void PrintNode(ClsJson const& value);
    void PrintReal(double value);
    // Up to the first NUL byte.
    void PrintQuoted(char const* text);
    void OpenBracket(char bracket, bool empty);
    void CloseBracket(char bracket, bool empty);
    void Separate();
    void Indent();
    // One more byte than asked stays free for the terminator TakeOutput writes.
    bool Reserve(size_t length);
    void Append(char const* text, size_t length)
    {
        if (m_nLength + length + 1 > m_nCapacity && !Reserve(length))
            return;
        memcpy(m_pOutput + m_nLength, text, length);
        m_nLength += length;
    }
    void Append(char c)
    {
        if (m_nLength + 2 > m_nCapacity && !Reserve(1))
            return;
        m_pOutput[m_nLength++] = c;
    }
    void TakeOutput(ClsString& output);
    void StartValue();
    void OpenValue(char bracket);
    void CloseValue(char bracket);

    // The text being built; a plain buffer handed to the ClsString at the end, so appending a piece costs
    // no measuring of what is already there.
    char* m_pOutput = nullptr;
    size_t m_nLength = 0;
    size_t m_nCapacity = 0;
    bool m_bPretty = false;
    unsigned int m_nLevel = 0;
    RealForm m_realForm = RealForm::trimmed;
    // Written piece by piece, the next value or key follows one already written at its level.
    bool m_bFollows = false;
};

// The text of a string with its quotes, backslashes, slashes and control characters escaped, without the
// surrounding quotes. Well-formed UTF-8 is copied as it is; each ill-formed sequence (its maximal subpart, see
// utf8SequenceAt) becomes U+FFFD, so what the printer writes is always UTF-8.
ClsString JsonEscape(ClsString text);
