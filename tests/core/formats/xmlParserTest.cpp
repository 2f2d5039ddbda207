/*
 * Tests ClsXmlParser through ParseText, which returns the success flag, the document's children
 * flattened by DescribeXmlChildren, and the error text. One table checks the nodes built for each
 * construct, and another checks the exact message and line of each failure. Single tests cover
 * documents without a root element, empty input, partial trees kept after a failure, equal trees
 * from equal texts, and the 512-level nesting limit for elements and content models. In the tree
 * strings, E, A, T, R, C, CD, PI and D mark element, attribute, text, entity reference, comment,
 * CDATA, processing instruction and document nodes. Each letter is followed by the node's quoted
 * value and by its children in parentheses.
 */
#include "core/formats/xmlParser.h"
#include "tests/support/core/describeXml.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// One parse in comparable form: the return flag, the tree string, and the error converted to
// std::string.
struct ParseResult {
    bool parsed;
    std::string tree;
    std::string error;
};

ParseResult ParseText(std::string const& text)
{
    ClsXmlParser parser;
    ClsXml document;
    // The error starts as stale, so the cases that expect empty text show the parser clears it
    // both on success and on failures that leave no message.
    ClsString error("stale");
    bool parsed = parser.Parse(ClsString(text.c_str()), document, error);
    return { parsed, DescribeXmlChildren(document), static_cast<char const*>(error) };
}

struct TreeCase {
    char const* text;
    char const* tree;
};

TEST(XmlParserTest, BuildsTheNodesOfEachConstruct)
{
    // White space alone between elements makes no text node, while text with any other character
    // keeps all of its spaces and line ends. Character references stay as reference nodes that
    // hold the digits after # or #x rather than being decoded. A processing instruction's text
    // drops the leading space and keeps the trailing one, and comments and instructions outside
    // the root element stay as its siblings.
    TreeCase const cases[] = {
        { "<?xml version='1.0' encoding='UTF-8'?>\n<a x='1'>hi &amp; bye</a>",
            "E'a'(A'x'(T'1') T'hi ' R'amp' T' bye')" },
        { "<a>\n  <b/>\n\t<c></c>\r\n</a>", "E'a'(E'b' E'c')" },
        { "<a>  x \n</a>", "E'a'(T'  x \n')" },
        { "<p>one<b>two</b>three</p>", "E'p'(T'one' E'b'(T'two') T'three')" },
        { "<a>&#65;&#x41;&#x0a;</a>", "E'a'(R'65' R'41' R'0a')" },
        // A value is data: white space in it is kept even when it is all there is.
        { "<a b=\"x &lt;&#10; y\" c='' d = '\"' e=' '/>",
            "E'a'(A'b'(T'x ' R'lt' R'10' T' y') A'c' A'd'(T'\"') A'e'(T' '))" },
        { "<a><![CDATA[<x> & ]] ]]></a>", "E'a'(CD'<x> & ]] ')" },
        { "<a><![CDATA[]]>x<!---->y</a>", "E'a'(CD'' T'x' C'' T'y')" },
        { "<!-- before --><?pi  some text ?>\n<a/>\n<!--after--><?end?>",
            "C' before ' PI'pi'(T'some text ') E'a' C'after' PI'end'" },
        { "<a><?pi ?></a>", "E'a'(PI'pi'(T''))" },
        // The end tag of an element is not required.
        { "<a><b></a>", "E'a'(E'b')" },
        { "<a><b><c></a>", "E'a'(E'b'(E'c'))" },
        { "<a>", "E'a'" },
        { "<a><b>text", "E'a'(E'b'(T'text'))" },
        { "<a></ab >", "E'a'" },
        { "<script>if (a<b) x();</SCRIPT>", "E'script'(T'if (a<b) x();')" },
        { "<Script type='t'><!-- & --></SCRIPT>", "E'Script'(A'type'(T't') T'<!-- & -->')" },
        { "<script/>", "E'script'" },
        { "\xEF\xBB\xBF<a/>", "E'a'" },
        { "<?xml version=\"1.0\" standalone='no' ?><a/>", "E'a'" },
        { "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict/></plist>",
            "E'plist'(A'version'(T'1.0') E'dict')" },
        { "<!DOCTYPE doc [\n"
          "  <!ELEMENT doc (head?, (p | list)*, foot+)>\n"
          "  <!ELEMENT p (#PCDATA | em | b)*>\n"
          "  <!ELEMENT em (#PCDATA)>\n"
          "  <!ELEMENT br EMPTY>\n"
          "  <!ELEMENT any ANY>\n"
          "  <!ATTLIST doc id ID #REQUIRED refs IDREFS #IMPLIED kind (a | b-1 | 2) 'a'\n"
          "            note NOTATION (gif | png) #IMPLIED lang CDATA #FIXED \"en &amp; fr\">\n"
          "  <!ENTITY copy \"&#169; %pe; &amp;\">\n"
          "  <!ENTITY % pe SYSTEM 'pe.ent'>\n"
          "  <!ENTITY logo PUBLIC '-//Logo' \"logo.gif\" NDATA gif>\n"
          "  <!NOTATION gif PUBLIC \"image/gif\">\n"
          "  <!NOTATION png SYSTEM 'png'>\n"
          "  %pe;\n"
          "  <!-- inside --><?pi inside?>\n"
          "]>\n"
          "<doc id='d'/>",
            "E'doc'(A'id'(T'd'))" },
    };
    // Every row must parse with empty error text. The rows show that a byte order mark, the XML
    // declaration and a document type with its full internal subset are read and checked but build
    // no nodes. They also show that a script element's content is kept as one text up to an end
    // tag matched without regard to case.
    for (TreeCase const& c : cases) {
        ParseResult result = ParseText(c.text);
        EXPECT_TRUE(result.parsed) << c.text << "\n" << result.error;
        EXPECT_EQ(result.error, "") << c.text;
        EXPECT_EQ(result.tree, c.tree) << c.text;
    }
}

struct XmlErrorCase {
    char const* text;
    char const* error;
};

TEST(XmlParserTest, ReportsEachFailureWithItsLine)
{
    // Each message names the production being parsed, what was expected and what was found
    // instead. The found text is usually one character, but two for the closing question mark and
    // angle bracket and five where NDATA is expected. It is empty at the end of the input, as with
    // an unclosed system literal.
    XmlErrorCase const cases[] = {
        // The XML declaration.
        { "<?xml?><a/>", "Error on line 1 parsing XmlDecl, expected VersionInfo got '?'" },
        { "<?xml version'1.0'?><a/>", "Error on line 1 parsing VersionInfo, expected Equals got '''" },
        { "<?xml version=1.0?><a/>", "Error on line 1 parsing VersionInfo, expected \" or ' got '1'" },
        { "<?xml version=''?><a/>", "Error on line 1 parsing VersionInfo, expected VersionNum got '''" },
        { "<?xml version='1.0\"?><a/>", "Error on line 1 parsing VersionInfo, expected ''' got '\"'" },
        { "<?xml version='1' encoding=?><a/>", "Error on line 1 parsing EncodingDecl, expected \" or ' got '?'" },
        { "<?xml version='1' encoding='8bit'?><a/>", "Error on line 1 parsing EncodingDecl, expected EncName got '8'" },
        { "<?xml version='1' standalone='maybe'?><a/>", "Error on line 1 parsing SDDecl, expected yes or no got 'm'" },
        { "<?xml version='1' x?><a/>", "Error on line 1 parsing XmlDecl, expected '?>' got 'x?'" },
        // The document type and its internal subset.
        { "<!DOCTYPEa><a/>", "Error on line 1 parsing DocType, expected whitepace got 'a'" },
        { "<!DOCTYPE 1><a/>", "Error on line 1 parsing DocType, expected name got '1'" },
        { "<!DOCTYPE a [ <!ELEMENT a EMPTY> ><a/>", "Error on line 1 parsing DocType, expected ']' got '>'" },
        { "<!DOCTYPE a x><a/>", "Error on line 1 parsing DocType, expected '>' got 'x'" },
        { "<!DOCTYPE a SYSTEM><a/>", "Error on line 1 parsing ExternalID, expected whitespace got '>'" },
        { "<!DOCTYPE a SYSTEM x><a/>", "Error on line 1 parsing ExternalID, expected name got 'x'" },
        { "<!DOCTYPE a PUBLIC x><a/>", "Error on line 1 parsing ExternalID, expected PubidLiteral got 'x'" },
        { "<!DOCTYPE a PUBLIC 'p'><a/>", "Error on line 1 parsing ExternalID, expected whitespace got '>'" },
        { "<!DOCTYPE a PUBLIC 'p' ><a/>", "Error on line 1 parsing ExternalID, expected SystemLiteral got '>'" },
        { "<!DOCTYPE a PUBLIC 'a{b' 's'><a/>", "Error on line 1 parsing PubidLiteral, expected ''' got '{'" },
        { "<!DOCTYPE a SYSTEM 's", "Error on line 1 parsing SystemLiteral, expected ''' got ''" },
        { "<!DOCTYPE a [% x;]><a/>", "Error on line 1 parsing PEReference, expected Name got ' '" },
        { "<!DOCTYPE a [%x]><a/>", "Error on line 1 parsing PEReference, expected ';' got ']'" },
        { "<!DOCTYPE a [<!ELEMENTa EMPTY>]><a/>", "Error on line 1 parsing ElementDecl, expected whitespace got 'a'" },
        { "<!DOCTYPE a [<!ELEMENT 1 EMPTY>]><a/>", "Error on line 1 parsing ElementDecl, expected Name got '1'" },
        { "<!DOCTYPE a [<!ELEMENT a FOO>]><a/>", "Error on line 1 parsing ElementDecl, expected whitespace got 'F'" },
        { "<!DOCTYPE a [<!ELEMENT a (b)]><a/>", "Error on line 1 parsing ElementDecl, expected '>' got ']'" },
        { "<!DOCTYPE a [<!ELEMENT a (#PCDATA|)*>]><a/>", "Error on line 1 parsing Mixed, expected Name got ')'" },
        { "<!DOCTYPE a [<!ELEMENT a (#PCDATA|b>]><a/>", "Error on line 1 parsing Mixed, expected ')' got '>'" },
        { "<!DOCTYPE a [<!ELEMENT a (b,)>]><a/>", "Error on line 1 parsing ChoiceOrSeq, expected CP got ')'" },
        { "<!DOCTYPE a [<!ELEMENT a (b|c,d)>]><a/>", "Error on line 1 parsing ChoiceOrSeq, expected ')' got ','" },
        { "<!DOCTYPE a [<!ATTLIST>]><a/>", "Error on line 1 parsing AttlistDecl, expected whitespace got '>'" },
        { "<!DOCTYPE a [<!ATTLIST 1>]><a/>", "Error on line 1 parsing AttlistDecl, expected Name got '1'" },
        { "<!DOCTYPE a [<!ATTLIST a b CDATA #IMPLIED]><a/>",
            "Error on line 1 parsing AttlistDecl, expected '>' got ']'" },
        { "<!DOCTYPE a [<!ATTLIST a b>]><a/>", "Error on line 1 parsing AttDef, expected whitespace got '>'" },
        { "<!DOCTYPE a [<!ATTLIST a b FOO #IMPLIED>]><a/>",
            "Error on line 1 parsing AttDef, expected AttType got 'F'" },
        { "<!DOCTYPE a [<!ATTLIST a b CDATA>]><a/>", "Error on line 1 parsing AttDef, expected whitespace got '>'" },
        { "<!DOCTYPE a [<!ATTLIST a b CDATA x>]><a/>", "Error on line 1 parsing AttDef, expected DefaultDecl got 'x'" },
        { "<!DOCTYPE a [<!ATTLIST a b CDATA #FIXED>]><a/>",
            "Error on line 1 parsing DefaultDecl, expected whitespace got '>'" },
        { "<!DOCTYPE a [<!ATTLIST a b CDATA #FIXED x>]><a/>",
            "Error on line 1 parsing DefaultDecl, expected AttValue got 'x'" },
        { "<!DOCTYPE a [<!ATTLIST a b (x|) #IMPLIED>]><a/>",
            "Error on line 1 parsing Enumeration, expected Nmtoken got ')'" },
        { "<!DOCTYPE a [<!ATTLIST a b (x y) #IMPLIED>]><a/>",
            "Error on line 1 parsing Enumeration, expected ')' got 'y'" },
        { "<!DOCTYPE a [<!ATTLIST a b NOTATION(x)>]><a/>",
            "Error on line 1 parsing NotationType, expected whitespace got '('" },
        { "<!DOCTYPE a [<!ATTLIST a b NOTATION (1)>]><a/>",
            "Error on line 1 parsing NotationType, expected Name got '1'" },
        { "<!DOCTYPE a [<!ATTLIST a b NOTATION (x y)>]><a/>",
            "Error on line 1 parsing NotationType, expected ')' got 'y'" },
        { "<!DOCTYPE a [<!ENTITY % x>]><a/>", "Error on line 1 parsing EntityDecl, expected whitespace got '>'" },
        { "<!DOCTYPE a [<!ENTITY 1 'v'>]><a/>", "Error on line 1 parsing EntityDecl, expected Name got '1'" },
        { "<!DOCTYPE a [<!ENTITY % x y>]><a/>", "Error on line 1 parsing EntityDecl, expected PEDef got 'y'" },
        { "<!DOCTYPE a [<!ENTITY x 'v<", "Error on line 1 parsing AttValue, expected ''' got ''" },
        { "<!DOCTYPE a [<!ENTITY x 'v &b c'>]><a/>", "Error on line 1 parsing EntityRef, expected ';' got ' '" },
        { "<!DOCTYPE a [<!ENTITY x SYSTEM 'y' NDAT z>]><a/>",
            "Error on line 1 parsing NDataDecl, expected 'NDATA' got 'NDAT '" },
        { "<!DOCTYPE a [<!ENTITY x SYSTEM 'y' NDATA>]><a/>",
            "Error on line 1 parsing NDataDecl, expected whitespace got '>'" },
        { "<!DOCTYPE a [<!NOTATION n>]><a/>", "Error on line 1 parsing NotationDecl, expected whitespace got '>'" },
        { "<!DOCTYPE a [<!NOTATION 1 SYSTEM 's'>]><a/>",
            "Error on line 1 parsing NotationDecl, expected name got '1'" },
        { "<!DOCTYPE a [<!NOTATION n FOO>]><a/>",
            "Error on line 1 parsing NotationDecl, expected ExternalID or PublicID got 'F'" },
        { "<!DOCTYPE a [<!NOTATION n PUBLIC>]><a/>", "Error on line 1 parsing PublicID, expected whitespace got '>'" },
        { "<!DOCTYPE a [<!NOTATION n PUBLIC x>]><a/>",
            "Error on line 1 parsing PublicID, expected PubidLiteral got 'x'" },
        // Elements and their content.
        { "<1/>", "Error on line 1 parsing StartTag, expected Name got '1'" },
        { "</a>", "Error on line 1 parsing StartTag, expected Name got '/'" },
        { "<a>< b/></a>", "Error on line 1 parsing StartTag, expected Name got ' '" },
        { "<a><", "Error on line 1 parsing StartTag, expected Name got ''" },
        { "<a b='1'c='2'/>", "Error on line 1 parsing StartTag, expected > or /> got 'c'" },
        { "<a b/>", "Error on line 1 parsing Attribute, expected equals got '/'" },
        { "<a b=1/>", "Error on line 1 parsing Attribute, expected Value got '1'" },
        { "<a b='<'/>", "Error on line 1 parsing AttValue, expected ''' got '<'" },
        { "<a b=\"1", "Error on line 1 parsing AttValue, expected '\"' got ''" },
        { "<a b='&c'/>", "Error on line 1 parsing EntityRef, expected ';' got '''" },
        { "<a></a x>", "Error on line 1 parsing EndTag, expected '>' got 'x'" },
        { "<a>&#;</a>", "Error on line 1 parsing CharRef, expected Number got ';'" },
        { "<a>&#xg;</a>", "Error on line 1 parsing CharRef, expected hexidecimal number got 'g'" },
        { "<a>&#65</a>", "Error on line 1 parsing CharRef, expected ';' got '<'" },
        { "<a>& b</a>", "Error on line 1 parsing EntityRef, expected Name got ' '" },
        { "<a>&amp</a>", "Error on line 1 parsing EntityRef, expected ';' got '<'" },
        { "<a><!-- a -- b --></a>", "Error on line 1 parsing Comment, expected '>' got ' '" },
        { "<a><!-- a</a>", "Error on line 1, Could not find '--'" },
        { "<a><![CDATA[x</a>", "Error on line 1, Could not find ']]>'" },
        { "<a><?pi x</a>", "Error on line 1, Could not find '?>'" },
        { "<a><? x?></a>", "Error on line 1 parsing ProcessingInstruction, expected PITarget got ' '" },
        { "<a><?xml-stylesheet href='s'?></a>",
            "Error on line 1, Cannot have processing instructions starting with 'xml' 'xml-stylesheet'" },
        { "<a/><?xml version='1.0'?>",
            "Error on line 1, Cannot have processing instructions starting with 'xml' 'xml'" },
        { "<script>x</script>", "Error on line 1, Could not find '</SCRIPT>'" },
        { "<a/><b/>", "Error on line 1, Unexpected character(s) at end-of-file '<b/>'" },
        { "<a/>text", "Error on line 1, Unexpected character(s) at end-of-file 'text'" },
        // Lines: line feeds in white space and character data count; those in comments, literals and values do not.
        { "<a>\n\n<b>\r\nx\n&bad</b></a>", "Error on line 5 parsing EntityRef, expected ';' got '<'" },
        { "\n<a>\n</a>\n\n<b/>", "Error on line 5, Unexpected character(s) at end-of-file '<b/>'" },
        { "<a b='\n\n'><!--\n\n--><![CDATA[\n]]><?pi \n\n?>&x</a>",
            "Error on line 1 parsing EntityRef, expected ';' got '<'" },
        { "<?xml version='1.0'\n?>\n<!DOCTYPE a [\n<!ELEMENT a (b)\n]>",
            "Error on line 5 parsing ElementDecl, expected '>' got ']'" },
    };
    for (XmlErrorCase const& c : cases) {
        ParseResult result = ParseText(c.text);
        EXPECT_FALSE(result.parsed) << c.text;
        EXPECT_EQ(result.error, c.error) << c.text;
    }
}

TEST(XmlParserTest, TextWithoutRootElementFailsWithoutMessage)
{
    // Text without an element, even white space, a comment or a declaration alone, fails with
    // empty error text rather than a message.
    for (char const* text : { "hello", "  \n ", "<!-- only -->", "<?xml version='1.0'?>", "\xEF\xBB\xBF" }) {
        ParseResult result = ParseText(text);
        EXPECT_FALSE(result.parsed) << text;
        EXPECT_EQ(result.error, "") << text;
    }
}

TEST(XmlParserTest, EmptyTextEmptiesTheDocument)
{
    ClsXmlParser parser;
    ClsXml document;
    ClsString error;
    ASSERT_TRUE(parser.Parse("<a/>", document, error));
    // Parsing empty text succeeds and clears what the previous parse put into the document,
    // leaving only the document node with an empty value.
    ASSERT_TRUE(parser.Parse("", document, error));
    EXPECT_EQ(DescribeXml(document), "D''");
    EXPECT_EQ(error, "");
}

TEST(XmlParserTest, FailureKeepsTheNodesBuiltBeforeIt)
{
    ClsXmlParser parser;
    ClsXml document;
    ClsString error;
    // The attribute z has no value, so the parse stops there. Still, a, b with its text, and c
    // with its y attribute stay in the document, and z stays as an attribute with no value node.
    EXPECT_FALSE(parser.Parse("<a><b>x</b><c y='1' z></a>", document, error));
    EXPECT_EQ(DescribeXmlChildren(document), "E'a'(E'b'(T'x') E'c'(A'y'(T'1') A'z'))");
    // The same parser reads the next text afresh.
    ClsXml next;
    EXPECT_TRUE(parser.Parse("<d/>", next, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(DescribeXmlChildren(next), "E'd'");
}

TEST(XmlParserTest, SameTextGivesEqualTrees)
{
    char const* text = "<a x='1'><b>t&amp;</b><!--c--><d/></a>";
    ClsXmlParser parser;
    ClsXml first;
    ClsXml second;
    ClsString error;
    ASSERT_TRUE(parser.Parse(text, first, error));
    ASSERT_TRUE(parser.Parse(text, second, error));
    // Equality compares whole trees in order: moving the comment after d makes the third tree
    // differ although it holds the same nodes.
    EXPECT_TRUE(first == second);
    ClsXml third;
    ASSERT_TRUE(parser.Parse("<a x='1'><b>t&amp;</b><d/><!--c--></a>", third, error));
    EXPECT_TRUE(first != third);
}

std::string Repeat(std::string const& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

TEST(XmlParserTest, NestingIsLimitedTo512Levels)
{
    ClsXmlParser parser;
    ClsString error;
    {
        ClsXml document;
        // 511 nested a elements plus b make 512 levels, the most allowed. Each a also carries an
        // attribute, and the deep tree is copied and compared node for node with the original.
        std::string text = Repeat("<a x='1'>", 511) + "<b/>" + Repeat("</a>", 511);
        EXPECT_TRUE(parser.Parse(text.c_str(), document, error)) << error;
        ClsXml copy(document);
        EXPECT_TRUE(copy == document);
    }
    {
        ClsXml document;
        std::string text = Repeat("<a>\n", 512) + "<b/>";
        EXPECT_FALSE(parser.Parse(text.c_str(), document, error));
        EXPECT_STREQ(error, "Error on line 513, Nesting deeper than 512 levels at element 'b'");
    }
    {
        ClsXml document;
        std::string text = Repeat("<a>", 100000);
        EXPECT_FALSE(parser.Parse(text.c_str(), document, error));
        EXPECT_STREQ(error, "Error on line 1, Nesting deeper than 512 levels at element 'a'");
    }
    ClsXml document;
    // Content models count parentheses the same way: 512 nested groups around b still parse.
    // 100000 opening parentheses fail on nesting, named by the parenthesis, rather than on the
    // unfinished declaration.
    std::string model = "<!DOCTYPE a [<!ELEMENT a " + Repeat("(", 512) + "b" + Repeat(")", 512) + ">]><a/>";
    EXPECT_TRUE(parser.Parse(model.c_str(), document, error)) << error;
    model = "<!DOCTYPE a [<!ELEMENT a " + Repeat("(", 100000) + "b";
    EXPECT_FALSE(parser.Parse(model.c_str(), document, error));
    EXPECT_STREQ(error, "Error on line 1, Nesting deeper than 512 levels at content model '('");
}

} // namespace
