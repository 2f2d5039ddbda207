// Reads XML text into a ClsXml tree. The property-list reader uses it on the bodies the content host sends,
// so the text is outside input: nothing here expands an entity, converts an encoding or recurses without bound.
//
// One member function per production of the XML 1.0 grammar, named after it. A production returns true when
// it read its construct and false when the construct is not there or failed; the first failure records the
// error text, and from then on every production fails.
#pragma once

#include "core/base/string2.h"
#include "core/formats/xml.h"

#include <cstdint>
#include <cstring>

class ClsXmlParser {
public:
    // A range of the text being parsed, end exclusive.
    struct Token {
        uint64_t start = 0;
        uint64_t end = 0;
    };

    ClsXmlParser();

    // Appends what the text holds to the document (callers pass a fresh one); an empty text empties it.
    // On failure the document keeps what was built before the failure and error tells what went wrong; it
    // stays empty when the text has no root element.
    bool Parse(ClsString const& text, ClsXml& document, ClsString& error);

private:
    bool ParseDocument();
    bool ParseProlog();
    bool ParseXmlDecl();
    bool ParseVersionInfo();
    bool ParseVersionNum();
    bool ParseEncodingDecl();
    bool ParseEncName();
    bool ParseSDDecl();
    bool ParseMisc();
    bool ParseDocType();
    bool ParseExternalID();
    bool ParsePublicID();
    bool ParseSystemLiteral(Token& literal);
    bool ParsePubidLiteral(Token& literal);
    bool ParsePubidChars(Token& chars, char quote);
    bool ParseMarkupDecl();
    bool ParseDeclSep();
    bool ParsePEReference();
    bool ParseElementDecl();
    bool ParseContentSpec();
    bool ParseMixed();
    bool ParseChildren();
    bool ParseChoiceOrSeq(bool& choice);
    bool ParseCP();
    bool ParseAttlistDecl();
    bool ParseAttDef();
    bool ParseAttType();
    bool ParseEnumeratedType();
    bool ParseNotationType();
    bool ParseEnumeration();
    bool ParseNmtoken(Token& token);
    bool ParseDefaultDecl();
    bool ParseEntityDecl();
    bool ParseEntityDef();
    bool ParsePEDef();
    bool ParseEntityValue(Token& value);
    bool ParseNDataDecl();
    bool ParseNotationDecl();
    bool ParseElement();
    bool ParseStartTag(Token& name, bool& empty);
    bool ParseAttribute();
    bool ParseAttValue();
    bool ParseAttValueText(char quote);
    bool ParseContent();
    bool ParseScript();
    bool ParseEndTag(Token& name, Token& endName);
    bool ParseCharData();
    bool ParseCDSect();
    bool ParseComment();
    bool ParseProcessingInstruction();
    bool ParsePITarget(Token& target);
    bool ParseReference();
    bool ParseCharRef(Token& digits);
    bool ParseEntityRef(Token& name);
    bool ParseName(Token& name);
    bool ParseWhitespace();
    bool ParseEqual();
    bool ParseQuote(char& quote);
    bool ParseClosingQuote(char const* production, char quote);

    bool Push(ClsXml::Type type, Token token);
    bool Pop();
    bool AddLeaf(ClsXml::Type type, Token token);
    ClsString GetToken(Token token) const;
    bool IsScript(Token name) const;
    char Peek() const { return m_pText[m_nPosition]; }
    // The comparison stops at the first difference, so it never reads past the end of the text.
    bool At(char const* text) const
    {
        char const* p = m_pText + m_nPosition;
        for (; *text != '\0'; ++text, ++p)
            if (*p != *text)
                return false;
        return true;
    }
    // Steps over the text when it stands at the position.
    bool Discard(char const* text)
    {
        if (!At(text))
            return false;
        m_nPosition += std::strlen(text);
        return true;
    }
    bool DiscardUntil(char const* terminator);
    bool ParsingError(char const* production, char const* expected, bool quoted);
    bool ValidationError(char const* what, char const* text);
    bool RecordError(char const* message);

    // Optional parts are read and, when what follows does not fit, the parser steps back to here.
    struct Mark {
        uint64_t position;
        int line;
    };
    Mark GetMark() const { return { m_nPosition, m_nLine }; }
    void Restore(Mark mark);

    char const* m_pText; // the caller's text, not owned: it must stay unchanged while Parse runs
    uint64_t m_nPosition;
    ClsXml* m_pCurrent; // not owned: the node new nodes are appended to, inside the caller's document
    bool m_bError;
    char m_szMessage[1024];
    int m_nLine;
    int m_nDepth; // elements open around the position
    int m_nGroupDepth; // parentheses open around the position in a content model
};
