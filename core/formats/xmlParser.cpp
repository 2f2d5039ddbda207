/*
 * Reads an XML text into a tree of ClsXml nodes by recursive descent, with roughly one method per
 * grammar production. Parse resets the state and points m_pCurrent at the caller's document. Each
 * method advances m_nPosition over m_pText and counts line feeds in m_nLine; Push, Pop and AddLeaf
 * link new nodes under m_pCurrent and move it down and back up. The first error stores the message
 * and sets m_bError, and every later error call does nothing, so loops over optional productions
 * check m_bError after they stop. Optional productions save a Mark and Restore it when they do not
 * match; DOCTYPE declarations are checked and dropped.
 */
#include "core/formats/xmlParser.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Each element read is a level of recursion, and so is each parenthesis of a content model; deeper input is
// refused so that a hostile text cannot exhaust the stack.
constexpr int s_maxNesting = 512;

// Shared by the three declarations whose value must open with either kind of quote; it is passed
// as the expected text when neither quote is there.
char const* const s_quoteChoice = "\" or '";

// These are bit flags, so one byte can belong to several classes, and a test can ask for a union
// such as NameChar | Space.
enum CharClass : uint8_t {
    NameStart = 1,
    NameChar = 2,
    Space = 4,
    Digit = 8,
    HexDigit = 16,
    // Stops a run of character data.
    Markup = 32,
};

// Only ASCII bytes get a class. A byte above 127 never starts or continues a name, and it never
// stops character data.
constexpr std::array<uint8_t, 256> MakeCharClasses()
{
    std::array<uint8_t, 256> classes {};
    // Upper case comes from the same offset: for 'c' (99), 99 - 97 + 65 gives 67, which is 'C'.
    for (int c = 'a'; c <= 'z'; ++c) {
        classes[c] |= NameStart | NameChar;
        classes[c - 'a' + 'A'] |= NameStart | NameChar;
    }
    // Digits continue a name but cannot start one, so "1a" is refused as a Name but accepted as an
    // Nmtoken.
    for (int c = '0'; c <= '9'; ++c)
        classes[c] |= NameChar | Digit | HexDigit;
    for (int c = 'a'; c <= 'f'; ++c) {
        classes[c] |= HexDigit;
        classes[c - 'a' + 'A'] |= HexDigit;
    }
    // Both may start a name, but ParseEncName refuses them at the start of an encoding name.
    classes['_'] |= NameStart | NameChar;
    classes[':'] |= NameStart | NameChar;
    // '.' and '-' may only continue a name, never start one.
    classes['.'] |= NameChar;
    classes['-'] |= NameChar;
    // These four bytes are all the white space XML allows; anything else ends a run of space.
    for (unsigned char c : { ' ', '\t', '\n', '\r' })
        classes[c] |= Space;
    // Putting the terminating zero in Markup makes every scan that stops at markup also stop at
    // the end of the text.
    for (unsigned char c : { '<', '&', '\0' })
        classes[c] |= Markup;
    return classes;
}

// The table is built once at compile time, so a class test is a single lookup.
constexpr std::array<uint8_t, 256> s_charClasses = MakeCharClasses();

bool Is(char c, uint8_t charClass)
{
    // The cast to unsigned char makes bytes above 127 index 128..255 instead of a negative
    // position.
    return (s_charClasses[static_cast<unsigned char>(c)] & charClass) != 0;
}

// Steps over white space, counting its line feeds. The count runs in a local: the compiler cannot tell the text's
// bytes from the parser's members, and would store a member for every byte read.
char const* SkipSpace(char const* p, int& lines)
{
    int line = lines;
    // The terminator has no Space bit, so the loop stops at the end of the text as well.
    for (; Is(*p, Space); ++p)
        if (*p == '\n')
            ++line;
    lines = line;
    return p;
}

} // namespace

// Nothing points into a text until Parse runs; Parse sets every field again before it reads
// anything.
ClsXmlParser::ClsXmlParser()
    : m_pText(nullptr)
    , m_nPosition(0)
    , m_pCurrent(nullptr)
    , m_bError(false)
    , m_szMessage { 0 }
    , m_nLine(0)
    , m_nDepth(0)
    , m_nGroupDepth(0)
{
}

bool ClsXmlParser::Parse(ClsString const& text, ClsXml& document, ClsString& error)
{
    m_bError = false;
    m_szMessage[0] = '\0';
    error = "";
    // An empty text is not an error: the document becomes a bare Document node with no root
    // element. Otherwise nodes are appended under the document as it stands, and on failure the
    // nodes built so far stay there.
    if (text.IsEmpty()) {
        document = ClsXml();
        return true;
    }
    // The pointer is only valid while the caller's text lives, so it is cleared again before
    // returning.
    m_pText = text;
    m_nPosition = 0;
    m_pCurrent = &document;
    m_nLine = 1;
    m_nDepth = 0;
    m_nGroupDepth = 0;
    // Some tools start UTF-8 files with a byte order mark; the text is read as UTF-8 either way.
    if (At("\xEF\xBB\xBF"))
        m_nPosition = 3;
    // The message is copied out whether or not it is empty, which is how a missing root element
    // yields false with an empty error.
    bool parsed = ParseDocument();
    error = m_szMessage;
    m_pText = nullptr;
    m_pCurrent = nullptr;
    // Both checks are needed: a method can fail without recording an error, and an error can be
    // recorded by a call whose result was ignored.
    return parsed && !m_bError;
}

bool ClsXmlParser::ParseDocument()
{
    if (!ParseProlog())
        return false;
    // A text without a root element fails with an empty error text.
    if (!ParseElement())
        return false;
    // ParseMisc returns false both at the end of the misc items and after an error, so the error
    // flag is tested separately afterwards.
    while (ParseMisc()) { }
    if (m_bError)
        return false;
    // Only the terminator may follow the trailing misc. For example, "<a/><b/>" fails here at the
    // second '<', because a document has exactly one root element.
    if (Peek() != '\0')
        return ValidationError("Unexpected character(s) at end-of-file", m_pText + m_nPosition);
    return true;
}

bool ClsXmlParser::ParseProlog()
{
    // The result is ignored because the declaration is optional; an error inside it is caught by
    // the check on m_bError at the end.
    ParseXmlDecl();
    while (ParseMisc()) { }
    // At most one DOCTYPE is read, and only after the declaration and any comments, processing
    // instructions or space; misc items may follow it again.
    if (ParseDocType()) {
        while (ParseMisc()) { }
    }
    return !m_bError;
}

// The declaration is checked and dropped: the text is taken as it is, whatever encoding it names.
bool ClsXmlParser::ParseXmlDecl()
{
    // A text that does not open with "<?xml" simply has no declaration, and nothing is consumed.
    if (!Discard("<?xml"))
        return false;
    if (!ParseVersionInfo())
        return ParsingError("XmlDecl", "VersionInfo", false);
    // The encoding and standalone parts are optional: each restores its mark and returns false
    // when its keyword is absent. An error inside one is picked up by the check that follows.
    ParseEncodingDecl();
    ParseSDDecl();
    ParseWhitespace();
    if (m_bError)
        return false;
    if (!Discard("?>"))
        return ParsingError("XmlDecl", "?>", true);
    return true;
}

bool ClsXmlParser::ParseVersionInfo()
{
    // The white space before the keyword is read speculatively. Restoring the mark puts back both
    // the position and the line count, so line feeds are not counted twice when the next
    // production reads the same space.
    Mark mark = GetMark();
    ParseWhitespace();
    if (!Discard("version")) {
        Restore(mark);
        return false;
    }
    char quote;
    if (!ParseEqual())
        return ParsingError("VersionInfo", "Equals", false);
    if (!ParseQuote(quote))
        return ParsingError("VersionInfo", s_quoteChoice, false);
    if (!ParseVersionNum())
        return ParsingError("VersionInfo", "VersionNum", false);
    // The closing quote must match the opening one; for example, version="1.0' fails with '"'
    // expected.
    return ParseClosingQuote("VersionInfo", quote);
}

// Any non-empty run of name bytes is accepted, "1.0" included; the number is not checked further.
bool ClsXmlParser::ParseVersionNum()
{
    uint64_t start = m_nPosition;
    while (Is(Peek(), NameChar))
        ++m_nPosition;
    return m_nPosition > start;
}

bool ClsXmlParser::ParseEncodingDecl()
{
    Mark mark = GetMark();
    ParseWhitespace();
    if (!Discard("encoding")) {
        Restore(mark);
        return false;
    }
    char quote;
    if (!ParseEqual())
        return ParsingError("EncodingDecl", "Equals", false);
    if (!ParseQuote(quote))
        return ParsingError("EncodingDecl", s_quoteChoice, false);
    if (!ParseEncName())
        return ParsingError("EncodingDecl", "EncName", false);
    return ParseClosingQuote("EncodingDecl", quote);
}

bool ClsXmlParser::ParseEncName()
{
    // The first byte must be a letter. After it come letters, digits, '.', '-' and '_', but not
    // ':'. For example, "UTF-8" is accepted and "8bit" is refused.
    if (!Is(Peek(), NameStart) || Peek() == '_' || Peek() == ':')
        return false;
    ++m_nPosition;
    while (Is(Peek(), NameChar) && Peek() != ':')
        ++m_nPosition;
    return true;
}

bool ClsXmlParser::ParseSDDecl()
{
    Mark mark = GetMark();
    ParseWhitespace();
    if (!Discard("standalone")) {
        Restore(mark);
        return false;
    }
    char quote;
    if (!ParseEqual())
        return ParsingError("SDDecl", "Equals", false);
    if (!ParseQuote(quote))
        return ParsingError("SDDecl", s_quoteChoice, false);
    // Exactly one of the two words must stand between the quotes.
    if (!Discard("yes") && !Discard("no"))
        return ParsingError("SDDecl", "yes or no", false);
    return ParseClosingQuote("SDDecl", quote);
}

bool ClsXmlParser::ParseMisc()
{
    // Checking the flag first makes every "while (ParseMisc())" loop stop at once after an error.
    if (m_bError)
        return false;
    if (At("<!--"))
        return ParseComment();
    if (At("<?"))
        return ParseProcessingInstruction();
    return ParseWhitespace();
}

bool ClsXmlParser::ParseDocType()
{
    if (m_bError || !Discard("<!DOCTYPE"))
        return false;
    Token name;
    // The keyword must be followed by space before the root element's name.
    if (!ParseWhitespace())
        return ParsingError("DocType", "whitepace", false);
    if (!ParseName(name))
        return ParsingError("DocType", "name", false);
    ParseWhitespace();
    // The external identifier is optional. ParseExternalID returns false without an error when
    // neither SYSTEM nor PUBLIC follows.
    ParseExternalID();
    ParseWhitespace();
    if (m_bError)
        return false;
    if (Discard("[")) {
        // The internal subset is checked and dropped: its comments and processing instructions go to a
        // scratch node instead of the document.
        ClsXml scratch;
        // The scratch node dies at the end of this block together with everything linked under it.
        // m_pCurrent is therefore put back before the error check, so it never points at a
        // destroyed node.
        ClsXml* current = m_pCurrent;
        m_pCurrent = &scratch;
        // The loop ends when neither a declaration nor a separator matches, normally at the
        // closing ']'.
        while (ParseMarkupDecl() || ParseDeclSep()) { }
        m_pCurrent = current;
        if (m_bError)
            return false;
        if (!Discard("]"))
            return ParsingError("DocType", "]", true);
        ParseWhitespace();
    }
    if (!Discard(">"))
        return ParsingError("DocType", ">", true);
    return true;
}

bool ClsXmlParser::ParseExternalID()
{
    if (m_bError)
        return false;
    Token literal;
    // SYSTEM is followed by one literal; PUBLIC needs both a public and a system literal, each
    // preceded by space. The literals are read and then dropped.
    if (Discard("SYSTEM")) {
        if (!ParseWhitespace())
            return ParsingError("ExternalID", "whitespace", false);
        if (!ParseSystemLiteral(literal))
            return ParsingError("ExternalID", "name", false);
        return true;
    }
    if (Discard("PUBLIC")) {
        if (!ParseWhitespace())
            return ParsingError("ExternalID", "whitespace", false);
        if (!ParsePubidLiteral(literal))
            return ParsingError("ExternalID", "PubidLiteral", false);
        if (!ParseWhitespace())
            return ParsingError("ExternalID", "whitespace", false);
        if (!ParseSystemLiteral(literal))
            return ParsingError("ExternalID", "SystemLiteral", false);
        return true;
    }
    // Neither keyword is present: this is a plain miss, with no error recorded.
    return false;
}

// Reads PUBLIC with only its public literal, as a NOTATION declaration allows.
bool ClsXmlParser::ParsePublicID()
{
    if (!Discard("PUBLIC"))
        return false;
    Token literal;
    if (!ParseWhitespace())
        return ParsingError("PublicID", "whitespace", false);
    if (!ParsePubidLiteral(literal))
        return ParsingError("PublicID", "PubidLiteral", false);
    return true;
}

bool ClsXmlParser::ParseSystemLiteral(Token& literal)
{
    char quote;
    if (m_bError || !ParseQuote(quote))
        return false;
    literal.start = m_nPosition;
    // Any byte except the opening quote may appear inside, the other kind of quote included; at
    // the terminator the closing-quote check fails.
    while (Peek() != quote && Peek() != '\0')
        ++m_nPosition;
    literal.end = m_nPosition;
    return ParseClosingQuote("SystemLiteral", quote);
}

bool ClsXmlParser::ParsePubidLiteral(Token& literal)
{
    char quote;
    if (m_bError || !ParseQuote(quote))
        return false;
    // The result of ParsePubidChars is not checked, so an empty literal is accepted.
    ParsePubidChars(literal, quote);
    return ParseClosingQuote("PubidLiteral", quote);
}

bool ClsXmlParser::ParsePubidChars(Token& chars, char quote)
{
    chars.start = m_nPosition;
    // The terminator is excluded before strchr is called, because strchr finds the terminating
    // zero of its own set when it is searched for '\0'.
    for (char c = Peek(); c != '\0'; c = Peek()) {
        // Letters, digits, '.', '-', '_', ':', space, CR, LF and the listed punctuation pass, as
        // does the quote kind that does not delimit the literal.
        bool pubid = Is(c, NameChar | Space) || std::strchr("[-()+,./:=?;!*#@$_%", c) != nullptr
            || ((c == '\'' || c == '"') && c != quote);
        // A tab has the Space bit but is refused here.
        if (!pubid || c == '\t')
            break;
        ++m_nPosition;
    }
    chars.end = m_nPosition;
    return chars.end > chars.start;
}

bool ClsXmlParser::ParseMarkupDecl()
{
    if (m_bError)
        return false;
    // Each keyword picks its declaration. Returning false when none matches lets the subset loop
    // try a separator and then stop.
    if (At("<!ELEMENT"))
        return ParseElementDecl();
    if (At("<!ATTLIST"))
        return ParseAttlistDecl();
    if (At("<!ENTITY"))
        return ParseEntityDecl();
    if (At("<!NOTATION"))
        return ParseNotationDecl();
    if (At("<!--"))
        return ParseComment();
    if (At("<?"))
        return ParseProcessingInstruction();
    return false;
}

bool ClsXmlParser::ParseDeclSep()
{
    if (m_bError)
        return false;
    // A parameter-entity reference or a run of space may stand between declarations.
    if (Peek() == '%')
        return ParsePEReference();
    return ParseWhitespace();
}

// The reference is only checked for its form; the name is not looked up.
bool ClsXmlParser::ParsePEReference()
{
    if (!Discard("%"))
        return false;
    Token name;
    if (!ParseName(name))
        return ParsingError("PEReference", "Name", false);
    if (!Discard(";"))
        return ParsingError("PEReference", ";", true);
    return true;
}

bool ClsXmlParser::ParseElementDecl()
{
    if (!Discard("<!ELEMENT"))
        return false;
    Token name;
    if (!ParseWhitespace())
        return ParsingError("ElementDecl", "whitespace", false);
    if (!ParseName(name))
        return ParsingError("ElementDecl", "Name", false);
    // The content specification must follow the name after space.
    if (!ParseWhitespace() || !ParseContentSpec())
        return ParsingError("ElementDecl", "whitespace", false);
    ParseWhitespace();
    if (!Discard(">"))
        return ParsingError("ElementDecl", ">", true);
    return true;
}

bool ClsXmlParser::ParseContentSpec()
{
    // The keywords come first. ParseMixed restores its mark when "(" is not followed by "#PCDATA",
    // so for "(a,b)" the same "(" is then read again by ParseChildren. The error check stops a
    // failed mixed model from being read a second time as children.
    if (Discard("EMPTY") || Discard("ANY") || ParseMixed())
        return true;
    return !m_bError && ParseChildren();
}

bool ClsXmlParser::ParseMixed()
{
    Mark mark = GetMark();
    if (!Discard("("))
        return false;
    ParseWhitespace();
    if (!Discard("#PCDATA")) {
        Restore(mark);
        return false;
    }
    // Each pass reads one "| Name".
    for (;;) {
        Mark beforeBar = GetMark();
        ParseWhitespace();
        if (!Discard("|")) {
            // Restoring before the bar leaves the space in front of ')' for the read that follows.
            Restore(beforeBar);
            break;
        }
        ParseWhitespace();
        Token name;
        if (!ParseName(name))
            return ParsingError("Mixed", "Name", false);
    }
    ParseWhitespace();
    if (!Discard(")"))
        return ParsingError("Mixed", ")", true);
    // The trailing '*' is optional here.
    Discard("*");
    return true;
}

bool ClsXmlParser::ParseChildren()
{
    bool choice = false;
    if (!ParseChoiceOrSeq(choice))
        return false;
    // At most one of the three suffixes is taken.
    if (!Discard("?") && !Discard("*"))
        Discard("+");
    return true;
}

// A group is a choice (a | b) or a sequence (a, b); once its first separator is read, the other one ends it.
bool ClsXmlParser::ParseChoiceOrSeq(bool& choice)
{
    // The early return happens before the depth is raised, so a non-group leaves m_nGroupDepth
    // unchanged.
    if (m_bError || Peek() != '(')
        return false;
    // Only the group recursion is counted here; element nesting has its own counter.
    if (m_nGroupDepth >= s_maxNesting)
        return ValidationError("Nesting deeper than 512 levels at content model", "(");
    ++m_nGroupDepth;
    ++m_nPosition;
    ParseWhitespace();
    if (!ParseCP())
        return ParsingError("ChoiceOrSeq", "CP", false);
    char separator = '\0';
    for (;;) {
        Mark beforeSeparator = GetMark();
        ParseWhitespace();
        char c = Peek();
        // For example, in "(a | b , c)" the '|' after a fixes the separator. The ',' after b
        // differs, so the loop restores and stops, and the ')' check then fails at ','.
        if ((c != '|' && c != ',') || (separator != '\0' && c != separator)) {
            Restore(beforeSeparator);
            break;
        }
        separator = c;
        ++m_nPosition;
        ParseWhitespace();
        if (!ParseCP())
            return ParsingError("ChoiceOrSeq", "CP", false);
    }
    ParseWhitespace();
    if (!Discard(")"))
        return ParsingError("ChoiceOrSeq", ")", true);
    // The depth is lowered only on success; after an error it stays raised until the next Parse
    // resets it.
    --m_nGroupDepth;
    choice = separator == '|';
    return true;
}

bool ClsXmlParser::ParseCP()
{
    Token name;
    bool choice = false;
    // A content particle is a name or a nested group, and nesting groups recurses into
    // ParseChoiceOrSeq.
    if (!ParseName(name) && !ParseChoiceOrSeq(choice))
        return false;
    if (!Discard("?") && !Discard("*"))
        Discard("+");
    return true;
}

bool ClsXmlParser::ParseAttlistDecl()
{
    if (!Discard("<!ATTLIST"))
        return false;
    Token name;
    if (!ParseWhitespace())
        return ParsingError("AttlistDecl", "whitespace", false);
    if (!ParseName(name))
        return ParsingError("AttlistDecl", "Name", false);
    // An attribute list may declare no attributes at all.
    while (ParseAttDef()) { }
    if (m_bError)
        return false;
    ParseWhitespace();
    if (!Discard(">"))
        return ParsingError("AttlistDecl", ">", true);
    return true;
}

bool ClsXmlParser::ParseAttDef()
{
    if (m_bError)
        return false;
    Mark mark = GetMark();
    Token name;
    // A missing name after the space is the end of the list, not an error; the restored space is
    // read before '>'.
    if (!ParseWhitespace() || !ParseName(name)) {
        Restore(mark);
        return false;
    }
    if (!ParseWhitespace())
        return ParsingError("AttDef", "whitespace", false);
    if (!ParseAttType())
        return ParsingError("AttDef", "AttType", false);
    if (!ParseWhitespace())
        return ParsingError("AttDef", "whitespace", false);
    if (!ParseDefaultDecl())
        return ParsingError("AttDef", "DefaultDecl", false);
    return true;
}

bool ClsXmlParser::ParseAttType()
{
    // Longest first, so that IDREFS is not taken for ID followed by REFS.
    static char const* const s_keywords[]
        = { "ENTITIES", "NMTOKENS", "NMTOKEN", "IDREFS", "ENTITY", "IDREF", "CDATA", "ID" };
    for (char const* keyword : s_keywords)
        if (Discard(keyword))
            return true;
    return ParseEnumeratedType();
}

// The error check stops a failed NOTATION type from being read again as an enumeration.
bool ClsXmlParser::ParseEnumeratedType()
{
    return ParseNotationType() || (!m_bError && ParseEnumeration());
}

bool ClsXmlParser::ParseNotationType()
{
    if (!Discard("NOTATION"))
        return false;
    Token name;
    if (!ParseWhitespace())
        return ParsingError("NotationType", "whitespace", false);
    if (!Discard("("))
        return ParsingError("NotationType", "(", true);
    // At least one name is required, and any further names are separated by '|' with optional
    // space around them.
    do {
        ParseWhitespace();
        if (!ParseName(name))
            return ParsingError("NotationType", "Name", false);
        ParseWhitespace();
    } while (Discard("|"));
    if (!Discard(")"))
        return ParsingError("NotationType", ")", true);
    return true;
}

bool ClsXmlParser::ParseEnumeration()
{
    if (!Discard("("))
        return false;
    Token token;
    do {
        ParseWhitespace();
        if (!ParseNmtoken(token))
            return ParsingError("Enumeration", "Nmtoken", false);
        ParseWhitespace();
    } while (Discard("|"));
    if (!Discard(")"))
        return ParsingError("Enumeration", ")", true);
    return true;
}

// Unlike a Name, an Nmtoken may begin with a digit, '.' or '-', as in "1st".
bool ClsXmlParser::ParseNmtoken(Token& token)
{
    token.start = m_nPosition;
    while (Is(Peek(), NameChar))
        ++m_nPosition;
    token.end = m_nPosition;
    return token.end > token.start;
}

// Inside a DOCTYPE, m_pCurrent is the scratch node, so the Text and EntityReference leaves of a
// default value are built there and freed with it.
bool ClsXmlParser::ParseDefaultDecl()
{
    if (Discard("#REQUIRED") || Discard("#IMPLIED"))
        return true;
    if (Discard("#FIXED")) {
        if (!ParseWhitespace())
            return ParsingError("DefaultDecl", "whitespace", false);
        if (!ParseAttValue())
            return ParsingError("DefaultDecl", "AttValue", false);
        return true;
    }
    // Without a keyword, the default is a plain quoted value.
    return ParseAttValue();
}

bool ClsXmlParser::ParseEntityDecl()
{
    if (!Discard("<!ENTITY"))
        return false;
    Token name;
    if (!ParseWhitespace())
        return ParsingError("EntityDecl", "whitespace", false);
    // A '%' after the space marks a parameter entity, and it needs space on both sides.
    if (Discard("%")) {
        if (!ParseWhitespace())
            return ParsingError("EntityDecl", "whitespace", false);
        if (!ParseName(name))
            return ParsingError("EntityDecl", "Name", false);
        if (!ParseWhitespace())
            return ParsingError("EntityDecl", "whitespace", false);
        if (!ParsePEDef())
            return ParsingError("EntityDecl", "PEDef", false);
    } else {
        if (!ParseName(name))
            return ParsingError("EntityDecl", "Name", false);
        if (!ParseWhitespace())
            return ParsingError("EntityDecl", "whitespace", false);
        if (!ParseEntityDef())
            return ParsingError("EntityDecl", "EntityDef", false);
    }
    ParseWhitespace();
    if (!Discard(">"))
        return ParsingError("EntityDecl", ">", true);
    return true;
}

bool ClsXmlParser::ParseEntityDef()
{
    Token value;
    // An entity is defined either by a quoted value or by an external identifier.
    if (ParseEntityValue(value))
        return true;
    if (!ParseExternalID())
        return false;
    // NDATA may follow only an external identifier. Its result is ignored, and its errors surface
    // through m_bError.
    ParseNDataDecl();
    return !m_bError;
}

// A parameter entity takes no NDATA part.
bool ClsXmlParser::ParsePEDef()
{
    Token value;
    return ParseEntityValue(value) || ParseExternalID();
}

// The value is checked and dropped; the references in it are never expanded.
bool ClsXmlParser::ParseEntityValue(Token& value)
{
    // Any '%' or '&' inside the value must form a complete reference. Other bytes are passed over
    // up to the matching quote.
    char quote;
    if (m_bError || !ParseQuote(quote))
        return false;
    value.start = m_nPosition;
    Token reference;
    for (char c = Peek(); c != quote && c != '\0'; c = Peek()) {
        if (c == '%') {
            if (!ParsePEReference())
                return false;
        } else if (c == '&') {
            // A character reference is tried first. If its "&#" is not there it fails without an
            // error, and the entity reference gets its turn; if it fails with an error,
            // ParseEntityRef returns at its own check.
            if (!ParseCharRef(reference) && !ParseEntityRef(reference))
                return false;
        } else {
            ++m_nPosition;
        }
    }
    value.end = m_nPosition;
    return ParseClosingQuote("AttValue", quote);
}

bool ClsXmlParser::ParseNDataDecl()
{
    Mark mark = GetMark();
    // A single 'N' after the space decides it. Without it, the mark is restored so the space
    // before '>' stays; with it, the whole NDATA keyword is required.
    if (!ParseWhitespace() || Peek() != 'N') {
        Restore(mark);
        return false;
    }
    if (!Discard("NDATA"))
        return ParsingError("NDataDecl", "NDATA", true);
    Token name;
    if (!ParseWhitespace())
        return ParsingError("NDataDecl", "whitespace", false);
    if (!ParseName(name))
        return ParsingError("NDataDecl", "Name", false);
    return true;
}

bool ClsXmlParser::ParseNotationDecl()
{
    if (!Discard("<!NOTATION"))
        return false;
    Token name;
    if (!ParseWhitespace())
        return ParsingError("NotationDecl", "whitespace", false);
    if (!ParseName(name))
        return ParsingError("NotationDecl", "name", false);
    if (!ParseWhitespace())
        return ParsingError("NotationDecl", "whitespace", false);
    // At() only looks ahead, leaving the keyword for ParseExternalID to read itself.
    if (At("SYSTEM")) {
        if (!ParseExternalID())
            return false;
    } else if (ParsePublicID()) {
        // A public identifier may be followed by a system literal, as in an external identifier.
        Mark mark = GetMark();
        Token literal;
        // The system literal after a public one is optional, so a miss restores the space read
        // before it. An unterminated literal still records an error, which the check below
        // catches.
        if (!ParseWhitespace() || !ParseSystemLiteral(literal))
            Restore(mark);
    } else {
        return ParsingError("NotationDecl", "ExternalID or PublicID", false);
    }
    // Catches an error recorded by the optional system literal or by the external identifier.
    if (m_bError)
        return false;
    ParseWhitespace();
    if (!Discard(">"))
        return ParsingError("NotationDecl", ">", true);
    return true;
}

bool ClsXmlParser::ParseElement()
{
    // Only a '<' can start an element.
    if (m_bError || Peek() != '<')
        return false;
    Token name;
    bool empty = false;
    // The start tag pushes the element, so its attributes and content become its children until
    // the Pop below.
    if (!ParseStartTag(name, empty))
        return false;
    if (!empty) {
        // The depth counts open elements; ParseStartTag tests it before this increment, so at most
        // 512 elements can be open.
        ++m_nDepth;
        // The name is matched without regard to case, so "Script" and "SCRIPT" also take the
        // raw-text path.
        if (IsScript(name)) {
            if (!ParseScript())
                return ParsingError("Element", "Script", false);
        } else {
            if (!ParseContent())
                return ParsingError("Element", "Content", false);
            // A missing or different end tag closes the element where its content ends.
            Token endName;
            ParseEndTag(name, endName);
            if (m_bError)
                return false;
        }
        --m_nDepth;
    }
    // An empty element skips the content but is still popped, which returns m_pCurrent to its
    // parent.
    return Pop();
}

bool ClsXmlParser::ParseStartTag(Token& name, bool& empty)
{
    if (Peek() != '<')
        return false;
    ++m_nPosition;
    if (!ParseName(name))
        return ParsingError("StartTag", "Name", false);
    // The check comes after the name is read so that the message can quote it.
    if (m_nDepth >= s_maxNesting)
        return ValidationError("Nesting deeper than 512 levels at element", GetToken(name));
    if (!Push(ClsXml::Element, name))
        return false;
    // Each attribute must follow space. For example, in <a b="1"c="2"> no space follows the first
    // value, so the loop stops, and the check for '>' then fails at 'c'.
    while (ParseWhitespace() && ParseAttribute()) { }
    if (m_bError)
        return false;
    // "/>" is tried before ">" because both start with different bytes only after the slash.
    if (Discard("/>"))
        empty = true;
    else if (Discard(">"))
        empty = false;
    else
        return ParsingError("StartTag", "> or />", false);
    return true;
}

bool ClsXmlParser::ParseAttribute()
{
    Token name;
    // With no name there is no attribute, and the return is false without an error, as at '>'
    // after trailing space.
    if (!ParseName(name))
        return false;
    // The attribute is pushed under the element, so the leaves of its value become its children;
    // the Pop returns to the element.
    if (!Push(ClsXml::Attribute, name))
        return false;
    if (!ParseEqual())
        return ParsingError("Attribute", "equals", false);
    if (!ParseAttValue())
        return ParsingError("Attribute", "Value", false);
    return Pop();
}

bool ClsXmlParser::ParseAttValue()
{
    char quote;
    if (m_bError || !ParseQuote(quote))
        return false;
    if (!ParseAttValueText(quote))
        return false;
    return ParseClosingQuote("AttValue", quote);
}

// Leaves the value's text and references as children of the current node, in order and as written.
bool ClsXmlParser::ParseAttValueText(char quote)
{
    // For example, a&amp;b gives a Text "a", an EntityReference "amp" and a Text "b". An empty
    // value gives no children.
    for (;;) {
        Token text { m_nPosition, m_nPosition };
        // Markup includes '<' and the terminator. The scan stops there too, and the closing-quote
        // check then reports the byte found.
        for (char c = Peek(); c != quote && !Is(c, Markup); c = Peek())
            ++m_nPosition;
        text.end = m_nPosition;
        // An empty run between two references, or at either end, builds no node.
        if (text.end > text.start && !AddLeaf(ClsXml::Text, text))
            return false;
        if (Peek() != '&')
            return true;
        if (!ParseReference())
            return false;
    }
}

bool ClsXmlParser::ParseContent()
{
    for (;;) {
        // Its result is ignored: blank space builds nothing, and any text becomes a leaf under the
        // open element.
        ParseCharData();
        char const* p = m_pText + m_nPosition;
        // p[1] is read only after p[0] has been found to be '<', so at worst it reads the
        // terminator. A '/' or any byte other than '<' or '&' ends the content and leaves the end
        // tag to ParseEndTag. A "<!" that opens neither a comment nor a CDATA section falls
        // through to ParseElement, which fails on the missing name.
        if (p[0] == '&')
            ParseReference();
        else if (p[0] != '<' || p[1] == '/')
            break;
        else if (p[1] == '!' && At("<!--"))
            ParseComment();
        else if (p[1] == '!' && At("<![CDATA["))
            ParseCDSect();
        else if (p[1] == '?')
            ParseProcessingInstruction();
        else
            ParseElement();
        // Errors are sticky, so the loop ends at the first one instead of trying the same bytes
        // again.
        if (m_bError)
            return false;
    }
    return !m_bError;
}

// Script text is taken raw up to the closing tag, which must be written in capitals.
bool ClsXmlParser::ParseScript()
{
    // The closing tag is consumed here, so ParseEndTag is not called for a script element.
    uint64_t start = m_nPosition;
    if (!DiscardUntil("</SCRIPT>"))
        return false;
    // The leaf spans from the end of the start tag up to "</SCRIPT>" (9 bytes), and it is built
    // even when that span is empty.
    return AddLeaf(ClsXml::Text, { start, m_nPosition - std::strlen("</SCRIPT>") });
}

// Only the start of the end tag is compared with the element's name; the rest of the name is read and passed.
bool ClsXmlParser::ParseEndTag(Token& name, Token& endName)
{
    // It returns false without an error when no "</" is here, so the element is closed without
    // consuming anything.
    char const* p = m_pText + m_nPosition;
    uint64_t length = name.end - name.start;
    if (p[0] != '<' || p[1] != '/')
        return false;
    // Compared byte by byte so that a text ending early stops the comparison at its terminator.
    for (uint64_t i = 0; i < length; ++i)
        if (p[2 + i] != m_pText[name.start + i])
            return false;
    // The bytes compared are the element's name, so the end tag's name starts well formed and runs on from there.
    endName.start = m_nPosition + 2;
    // For example, for an element "a", the end tag "</ab >" compares only 'a', reads "ab" as the
    // end name, skips the space and accepts the '>'.
    m_nPosition = endName.start + length;
    while (Is(Peek(), NameChar))
        ++m_nPosition;
    endName.end = m_nPosition;
    ParseWhitespace();
    if (!Discard(">"))
        return ParsingError("EndTag", ">", true);
    return true;
}

// Character data made of white space only is the layout between elements and builds no node.
bool ClsXmlParser::ParseCharData()
{
    // The run is first scanned for leading space to learn whether it is blank. It is blank when
    // the first byte after the space is markup or the terminator.
    char const* start = m_pText + m_nPosition;
    int line = m_nLine;
    char const* p = SkipSpace(start, line);
    bool blank = Is(*p, Markup);
    // When the run is not blank, the scan continues to the next markup, counting line feeds in the
    // same local.
    for (; !Is(*p, Markup); ++p)
        if (*p == '\n')
            ++line;
    m_nLine = line;
    // The token starts at the old position, so a text leaf keeps its leading and trailing space:
    // "\n  hi\n" becomes a leaf holding all six bytes.
    Token text { m_nPosition, m_nPosition + (p - start) };
    m_nPosition = text.end;
    // A blank run reports only whether it moved the position.
    if (blank)
        return text.end > text.start;
    return AddLeaf(ClsXml::Text, text);
}

bool ClsXmlParser::ParseCDSect()
{
    if (!Discard("<![CDATA["))
        return false;
    uint64_t start = m_nPosition;
    if (!DiscardUntil("]]>"))
        return false;
    // Three is the length of "]]>": for "<![CDATA[x]]>", the position after '>' minus 3 ends the
    // value just after 'x'.
    return AddLeaf(ClsXml::CDataSection, { start, m_nPosition - 3 });
}

bool ClsXmlParser::ParseComment()
{
    if (!Discard("<!--"))
        return false;
    uint64_t start = m_nPosition;
    // The search stops at the first "--", which must be followed by '>'. For example, "<!-- a -- b
    // -->" fails, expecting '>' after the first "--".
    if (!DiscardUntil("--"))
        return false;
    if (!AddLeaf(ClsXml::Comment, { start, m_nPosition - 2 }))
        return false;
    if (!Discard(">"))
        return ParsingError("Comment", ">", true);
    return true;
}

bool ClsXmlParser::ParseProcessingInstruction()
{
    if (m_bError || !Discard("<?"))
        return false;
    Token target;
    // A missing target fails here, and so does any target refused by ParsePITarget.
    if (!ParsePITarget(target))
        return ParsingError("ProcessingInstruction", "PITarget", false);
    // The target becomes the node's value, and any data becomes a Text child of it.
    if (!Push(ClsXml::ProcessingInstruction, target))
        return false;
    // Line feeds inside a processing instruction are not counted, its leading white space included.
    int line = m_nLine;
    bool spaced = ParseWhitespace();
    m_nLine = line;
    uint64_t start = m_nPosition;
    if (!DiscardUntil("?>"))
        return false;
    // Data is kept only when space follows the target: "<?pi?>" has no child, while "<?pi  ?>"
    // gets an empty Text child.
    if (spaced && !AddLeaf(ClsXml::Text, { start, m_nPosition - 2 }))
        return false;
    return Pop();
}

bool ClsXmlParser::ParsePITarget(Token& target)
{
    if (!ParseName(target))
        return false;
    // The comparison is case-sensitive, so targets such as "xml-stylesheet" are refused, while the
    // declaration at the very start has already been taken by ParseXmlDecl.
    if (std::strncmp(m_pText + target.start, "xml", 3) == 0 && target.end - target.start >= 3)
        return ValidationError("Cannot have processing instructions starting with 'xml'", GetToken(target));
    return true;
}

// Character references keep their digits and entity references their names; nothing is expanded here.
bool ClsXmlParser::ParseReference()
{
    Token token;
    // The leaf holds the digits of a character reference without "&#" or "x", as in "65" for
    // "&#65;", or the name of an entity reference.
    if (ParseCharRef(token) || (!m_bError && ParseEntityRef(token)))
        return AddLeaf(ClsXml::EntityReference, token);
    return false;
}

bool ClsXmlParser::ParseCharRef(Token& digits)
{
    if (m_bError || !Discard("&#"))
        return false;
    // Only a lowercase 'x' selects hexadecimal digits.
    bool hexadecimal = Discard("x");
    uint8_t digitClass = hexadecimal ? HexDigit : Digit;
    digits.start = m_nPosition;
    while (Is(Peek(), digitClass))
        ++m_nPosition;
    digits.end = m_nPosition;
    // A reference with no digits, such as "&#x;", fails here.
    if (digits.end == digits.start)
        return ParsingError("CharRef", hexadecimal ? "hexidecimal number" : "Number", false);
    if (!Discard(";"))
        return ParsingError("CharRef", ";", true);
    return true;
}

bool ClsXmlParser::ParseEntityRef(Token& name)
{
    if (m_bError || !Discard("&"))
        return false;
    if (!ParseName(name))
        return ParsingError("EntityRef", "Name", false);
    if (!Discard(";"))
        return ParsingError("EntityRef", ";", true);
    return true;
}

bool ClsXmlParser::ParseName(Token& name)
{
    if (!Is(Peek(), NameStart))
        return false;
    name.start = m_nPosition;
    // A name is at least one byte long. When the first byte cannot start a name, the position is
    // left unmoved.
    do
        ++m_nPosition;
    while (Is(Peek(), NameChar));
    name.end = m_nPosition;
    return true;
}

bool ClsXmlParser::ParseWhitespace()
{
    char const* start = m_pText + m_nPosition;
    // Line feeds in the space go straight into m_nLine; the result is true only when at least one
    // byte was passed.
    char const* p = SkipSpace(start, m_nLine);
    m_nPosition += p - start;
    return p > start;
}

// Space is allowed on both sides of '=', as in a = 'x'.
bool ClsXmlParser::ParseEqual()
{
    ParseWhitespace();
    if (!Discard("="))
        return false;
    ParseWhitespace();
    return true;
}

bool ClsXmlParser::ParseQuote(char& quote)
{
    // The byte is stored even when it is not a quote, but the position moves only past a real
    // quote.
    quote = Peek();
    if (quote != '"' && quote != '\'')
        return false;
    ++m_nPosition;
    return true;
}

bool ClsXmlParser::ParseClosingQuote(char const* production, char quote)
{
    if (Peek() == quote) {
        ++m_nPosition;
        return true;
    }
    // The quote byte is turned into a one-byte string so that it can serve as the expected text.
    char expected[2] = { quote, '\0' };
    return ParsingError(production, expected, true);
}

bool ClsXmlParser::Push(ClsXml::Type type, Token token)
{
    // The node's value is made from the text bytes of the token.
    ClsXml* node = new ClsXml(type, m_pText + token.start, token.end - token.start);
    // LinkLast skips the link checks that AppendChild runs, and the new node becomes current so
    // that what follows nests under it.
    m_pCurrent->LinkLast(node);
    m_pCurrent = node;
    return true;
}

bool ClsXmlParser::Pop()
{
    // Each node pushed is linked under the current one, so only the document itself lacks a
    // parent; reaching it means one Pop more than the Pushes.
    if (m_pCurrent->GetParent() == nullptr)
        return RecordError("Xml error");
    m_pCurrent = m_pCurrent->GetParent();
    return true;
}

// The node is linked as the last child, and m_pCurrent ends where it started.
bool ClsXmlParser::AddLeaf(ClsXml::Type type, Token token)
{
    return Push(type, token) && Pop();
}

bool ClsXmlParser::IsScript(Token name) const
{
    static char const s_script[] = "script";
    // The length must be exactly 6, so "scripts" is refused before any byte is compared.
    if (name.end - name.start != sizeof s_script - 1)
        return false;
    // OR-ing with 0x20 folds upper-case letters onto lower case: 'S' (83) becomes 's' (115).
    for (size_t i = 0; i < sizeof s_script - 1; ++i)
        if ((m_pText[name.start + i] | 0x20) != s_script[i])
            return false;
    return true;
}

// The bytes are copied into a new string for use in error messages.
ClsString ClsXmlParser::GetToken(Token token) const
{
    return ClsString(m_pText + token.start, token.end - token.start);
}

// Steps over everything up to and including the first occurrence of the terminator.
bool ClsXmlParser::DiscardUntil(char const* terminator)
{
    // The search runs to the terminator of the text. A terminator that is not found records an
    // error naming it.
    char const* found = std::strstr(m_pText + m_nPosition, terminator);
    if (found == nullptr)
        return ValidationError("Could not find", terminator);
    // m_nLine is not updated, so line feeds in the skipped bytes do not count toward later line
    // numbers.
    m_nPosition = found - m_pText + std::strlen(terminator);
    return true;
}

// The messages keep their fixed form, whose precision allows more than the buffer holds; cutting a message at
// the buffer's end is intended.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
bool ClsXmlParser::ParsingError(char const* production, char const* expected, bool quoted)
{
    // Only the first error is kept; any later call just returns false.
    if (m_bError)
        return false;
    char const* at = m_pText + m_nPosition;
    char got[16] = { 0 };
    if (quoted) {
        // As many bytes of the text are shown as the expected text is long, at most 15, stopping
        // early at the terminator. For example, expecting "?>" at "x>" shows 'x>'.
        size_t length = std::min(std::strlen(expected), sizeof got - 1);
        for (size_t i = 0; i < length && at[i] != '\0'; ++i)
            got[i] = at[i];
        std::snprintf(m_szMessage, sizeof m_szMessage, "Error on line %d parsing %s, expected '%s' got '%.980s'",
            m_nLine, production, expected, got);
    } else {
        // An unquoted expectation shows a single byte; at the end of the text this is empty.
        got[0] = at[0];
        std::snprintf(m_szMessage, sizeof m_szMessage, "Error on line %d parsing %s, expected %s got '%.980s'", m_nLine,
            production, expected, got);
    }
    m_bError = true;
    return false;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The text is quoted into the message; like the other error calls, it reports only the first error
// and always returns false.
bool ClsXmlParser::ValidationError(char const* what, char const* text)
{
    if (m_bError)
        return false;
    std::snprintf(m_szMessage, sizeof m_szMessage, "Error on line %d, %s '%s'", m_nLine, what, text);
    m_bError = true;
    return false;
}

bool ClsXmlParser::RecordError(char const* message)
{
    if (m_bError)
        return false;
    // The message goes through "%s", so it is never read as a format.
    std::snprintf(m_szMessage, sizeof m_szMessage, "%s", message);
    m_bError = true;
    return false;
}

// Only the position and the line count are put back. A recorded error stays recorded.
void ClsXmlParser::Restore(Mark mark)
{
    m_nPosition = mark.position;
    m_nLine = mark.line;
}
