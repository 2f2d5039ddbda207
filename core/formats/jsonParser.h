// Reads JSON text into a ClsJson: server replies, JSON columns of the local database and record lists. Beside
// strict JSON it accepts one trailing comma before "}", single-quoted strings and names (taken as written),
// and any text after the value; it is strict about everything else.
#pragma once

#include "core/base/string2.h"
#include "core/formats/json.h"

#include <cstdint>

class ClsJsonParser {
public:
    // A range of the text being read, end exclusive.
    struct Token {
        uint64_t start = 0;
        uint64_t end = 0;
    };

    // Texts nested deeper than this are refused, so that no text from outside can exhaust the stack here or
    // in anything that later walks the tree.
    static constexpr int s_maxDepth = 512;

    ClsJsonParser();

    // Reads the value that starts at offset into value. Objects and arrays are filled in place, so callers
    // pass a null value. On failure returns false with "Error: invalid Json (line N)" in error, and value
    // keeps what was read before the failure. An empty text is no failure: it gives null.
    bool Parse(ClsString const& text, ClsJson& value, ClsString& error, unsigned long offset = 0);

private:
    bool ParseValue();
    bool ParseObject();
    bool ParseArray();
    bool ParseString();
    // The name the token holds of the object's member at the index, in a scratch string; valid until the next
    // name is read.
    ClsString const& ScratchName(Token name, bool unescape, size_t index);
    bool ParseBoolean();
    bool ParseNull();
    bool ParseNumber();
    bool ParseDigits();
    void ParseWhitespace();
    bool ScanString(Token& token, bool& unescape);
    bool Discard(char const* text);
    bool EnterNesting();
    ClsJson& ScalarTarget(ClsJson::Type type);
    static bool IsFresh(ClsJson const& value);
    bool ValidationError(char const* message, char const* detail = nullptr);

    char const* m_pText = nullptr; // the caller's text, not owned
    uint64_t m_nPosition = 0;
    ClsJson* m_pTarget = nullptr; // the value the production under way fills, inside the caller's tree
    ClsString m_unescaped; // kept from string to string, so that its buffer is made once
    // The member names read last, by their place in their object. Names that come in the same order object after
    // object are not copied again, and a string that holds the same name does not reallocate, as one holding names
    // of every length would whenever the power of two they round up to changes.
    static constexpr size_t s_nameSlots = 32;
    ClsString m_names[s_nameSlots];
    bool m_bError = false;
    char m_message[1024];
    int32_t m_nLine = 0;
    int m_nDepth = 0;
};

// Resolves the escapes of a JSON string: \n \r \t \b \f, \" \/ \\, and \u with up to four hexadecimal digits,
// a surrogate pair giving the one character it stands for and a lone half dropped. Any other escaped
// character is dropped with its backslash. Other bytes are copied as they are, so text that is not valid
// UTF-8 passes through unchanged.
ClsString JsonUnescape(ClsString text);
