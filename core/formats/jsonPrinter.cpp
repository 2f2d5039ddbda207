#include "core/formats/jsonPrinter.h"

#include "core/formats/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// What a byte becomes inside a JSON string: 0 for itself, a letter for a two-character escape, 'u' for the
// \u form of a control character; the NUL that ends the text and the bytes that start or continue a UTF-8
// sequence are marked too, so the scan tests each byte once.
constexpr char s_endOfText = 'x';
constexpr char s_sequence = 'm';
struct EscapeTable {
    char form[256] = {};
    constexpr EscapeTable()
    {
        form[0] = s_endOfText;
        for (int c = 1; c < 32; c++)
            form[c] = 'u';
        for (int c = 0x80; c < 256; c++)
            form[c] = s_sequence;
        char const pairs[][2] = { { '\b', 'b' }, { '\t', 't' }, { '\n', 'n' }, { '\f', 'f' }, { '\r', 'r' },
            { '"', '"' }, { '/', '/' }, { '\\', '\\' } };
        for (auto const& pair : pairs)
            form[static_cast<unsigned char>(pair[0])] = pair[1];
    }
};
constexpr EscapeTable s_escape;

} // namespace

ClsJsonPrinter::ClsJsonPrinter() = default;

ClsJsonPrinter::~ClsJsonPrinter()
{
    free(m_pOutput);
}

bool ClsJsonPrinter::Print(ClsJson const& value, ClsString& output, bool pretty)
{
    m_bPretty = pretty;
    m_nLevel = 0;
    m_nLength = 0;
    PrintNode(value);
    TakeOutput(output);
    return true;
}

ClsString ClsJsonPrinter::CompactText(ClsJson const& value)
{
    ClsJsonPrinter printer;
    printer.m_realForm = RealForm::sixDecimals;
    printer.PrintNode(value);
    ClsString text;
    printer.TakeOutput(text);
    return text;
}

void ClsJsonPrinter::PrintNode(ClsJson const& value)
{
    switch (value.GetType()) {
    case ClsJson::jsonString:
        PrintQuoted(value.m_string);
        break;
    case ClsJson::jsonInteger: {
        char buffer[24];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value.m_nInteger);
        Append(buffer, result.ptr - buffer);
        break;
    }
    case ClsJson::jsonReal:
        PrintReal(value.m_dReal);
        break;
    case ClsJson::jsonBoolean:
        if (value.m_bBoolean)
            Append("true", 4);
        else
            Append("false", 5);
        break;
    case ClsJson::jsonNull:
        Append("null", 4);
        break;
    case ClsJson::jsonObject: {
        ClsMap<ClsString, ClsJson> const& members = value.GetMembers();
        // A record list is larger than the caches, and a map visits its members in hash order rather than the
        // order they lie in memory. A first walk that only asks for each member's name and text lets them be
        // fetched all at once, instead of one after another as printing reaches them.
        members.ForEach([](ClsString const& name, ClsJson const& member) {
            __builtin_prefetch(static_cast<char const*>(name));
            if (member.m_type == ClsJson::jsonString)
                __builtin_prefetch(static_cast<char const*>(member.m_string));
            return true;
        });
        OpenBracket('{', members.GetCount() == 0);
        bool first = true;
        members.ForEach([this, &first](ClsString const& name, ClsJson const& member) {
            if (!first)
                Separate();
            first = false;
            Indent();
            PrintQuoted(name);
            Append(':');
            PrintNode(member);
            return true;
        });
        CloseBracket('}', members.GetCount() == 0);
        break;
    }
    case ClsJson::jsonArray: {
        ClsArray<ClsJson> const& elements = value.GetElements();
        unsigned long count = elements.GetCount();
        OpenBracket('[', count == 0);
        for (unsigned long i = 0; i < count; i++) {
            if (i > 0)
                Separate();
            Indent();
            PrintNode(elements[i]);
        }
        CloseBracket(']', count == 0);
        break;
    }
    }
}

// Six decimals with the trailing zeros and a bare point removed: 1.5 prints 1.5, 2.0 prints 2, 1e-7 prints 0.
// NaN and the infinities are no JSON numbers and print as null.
void ClsJsonPrinter::PrintReal(double value)
{
    if (!std::isfinite(value)) {
        Append("null", 4);
        return;
    }
    // The largest double has 309 digits before the point; no number is ever cut.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    size_t length = result.ptr - buffer;
    if (m_realForm == RealForm::trimmed) {
        while (length > 1 && buffer[length - 1] == '0')
            length--;
        if (length > 1 && buffer[length - 1] == '.')
            length--;
    }
    Append(buffer, length);
}

// Member names are escaped like string values, so a name read from outside always prints as valid JSON. A strict
// reader refuses a whole text for one ill-formed UTF-8 sequence in it, so each becomes U+FFFD, as decoders do.
void ClsJsonPrinter::PrintQuoted(char const* text)
{
    Append('"');
    char const* run = text;
    char const* p = run;
    for (;; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        char form = s_escape.form[c];
        if (!form)
            continue;
        if (form == s_endOfText)
            break;
        if (form == s_sequence) {
            ClsUtf8Sequence const sequence = utf8SequenceAt(p);
            if (!sequence.wellFormed) {
                Append(run, p - run);
                Append("\xEF\xBF\xBD", 3);
                run = p + sequence.length;
            }
            p += sequence.length - 1;
            continue;
        }
        Append(run, p - run);
        run = p + 1;
        if (form == 'u') {
            static char const s_hex[] = "0123456789ABCDEF";
            char const escape[6] = { '\\', 'u', '0', '0', s_hex[c >> 4], s_hex[c & 15] };
            Append(escape, 6);
        } else {
            char const escape[2] = { '\\', form };
            Append(escape, 2);
        }
    }
    Append(run, p - run);
    Append('"');
}

void ClsJsonPrinter::OpenBracket(char bracket, bool empty)
{
    Append(bracket);
    if (m_bPretty && (!empty || m_nLevel == 0))
        Append('\n');
    if (!empty)
        m_nLevel++;
}

// Only the outermost closing bracket stands on a line of its own; a nested one follows its last member.
void ClsJsonPrinter::CloseBracket(char bracket, bool empty)
{
    if (!empty) {
        m_nLevel--;
        if (m_bPretty && m_nLevel == 0)
            Append('\n');
    }
    Append(bracket);
}

void ClsJsonPrinter::Separate()
{
    if (m_bPretty)
        Append(",\n", 2);
    else
        Append(',');
}

void ClsJsonPrinter::Indent()
{
    if (!m_bPretty)
        return;
    for (unsigned int i = 0; i < m_nLevel; i++)
        Append("  ", 2);
}

bool ClsJsonPrinter::Reserve(size_t length)
{
    size_t capacity = m_nCapacity ? m_nCapacity : 256;
    while (m_nLength + length + 1 > capacity)
        capacity *= 2;
    char* grown = static_cast<char*>(realloc(m_pOutput, capacity));
    if (!grown)
        return false;
    m_pOutput = grown;
    m_nCapacity = capacity;
    return true;
}

void ClsJsonPrinter::StartValue()
{
    if (m_bFollows)
        Append(',');
    m_bFollows = true;
}

void ClsJsonPrinter::OpenValue(char bracket)
{
    StartValue();
    Append(bracket);
    m_bFollows = false;
}

void ClsJsonPrinter::CloseValue(char bracket)
{
    Append(bracket);
    m_bFollows = true;
}

void ClsJsonPrinter::Key(char const* name)
{
    StartValue();
    PrintQuoted(name);
    Append(':');
    m_bFollows = false;
}

void ClsJsonPrinter::PreparedKey(ClsString const& prepared)
{
    StartValue();
    Append(prepared, prepared.Length());
    m_bFollows = false;
}

ClsString ClsJsonPrinter::PrepareKey(char const* name)
{
    ClsJsonPrinter printer;
    printer.Key(name);
    ClsString prepared;
    printer.TakeOutput(prepared);
    return prepared;
}

void ClsJsonPrinter::Integer(long long value)
{
    StartValue();
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    Append(buffer, result.ptr - buffer);
}

void ClsJsonPrinter::Null()
{
    StartValue();
    Append("null", 4);
}

void ClsJsonPrinter::Value(ClsJson const& value)
{
    StartValue();
    PrintNode(value);
}

void ClsJsonPrinter::Quoted(char const* text)
{
    StartValue();
    PrintQuoted(text);
}

void ClsJsonPrinter::TakeOutput(ClsString& output)
{
    m_bFollows = false;
    if (!m_pOutput) {
        output.Free();
        return;
    }
    m_pOutput[m_nLength] = 0;
    output.Attach(m_pOutput);
    m_pOutput = nullptr;
    m_nLength = 0;
    m_nCapacity = 0;
}

ClsString JsonEscape(ClsString text)
{
    ClsJsonPrinter printer;
    printer.PrintQuoted(text);
    // Without the quotes the printer put around it.
    ClsString escaped;
    if (printer.m_nLength > 2)
        escaped = ClsString(printer.m_pOutput + 1, printer.m_nLength - 2);
    return escaped;
}
