// Text codecs of the framework: base64 for mail, SMTP login, storage signing and the database cipher
// functions; percent-encoding for URLs, query parameters and form bodies; HTML escaping for the mails' bodies.
#pragma once

#include "core/base/string2.h"

// Standard alphabet with "=" padding and no line breaks. The text is malloc'd and NUL-terminated;
// outLength = 4 * ceil(length / 3). Null when memory runs out.
char* base64(void const* data, int length, int* outLength);
// Decodes length characters (a multiple of 4 is expected; characters outside the alphabet count as 0) into
// length * 3 / 4 bytes less the "=" among the last two characters, malloc'd, without terminator. Never reads
// past length. Fewer than 2 characters: null and outLength 0. A text such as "==" that would decode to a
// negative length gives an empty block.
unsigned char* unbase64(char const* text, int length, int* outLength);
// The same encoding as base64(): a malloc'd text of 4 * ((length + 2) / 3) characters.
char* base64_encode(unsigned char const* data, int length);
ClsString base64(ClsString const& text);

// The upper-case hexadecimal digit of the low four bits.
char to_hex(char c);
// Keeps ASCII letters, digits, "-", ".", "_", "~" and the bytes in keep; every other byte becomes "%XX".
// The result is malloc'd; null when memory runs out.
char* url_encode(char const* text, char const* keep);

// A URL path: as encodeURIComponent, but "/" is kept.
ClsString encodeURL(ClsString const& text);
// Every byte but ASCII letters, digits, "-", ".", "_", "~" becomes "%XX" (each byte of a UTF-8 sequence too).
ClsString encodeURIComponent(ClsString const& text);
// "%XX" (hexadecimal in either case) becomes that byte; a "%" not followed by two digits stays; "+" stays.
ClsString decodeURIComponent(ClsString const& text);
// application/x-www-form-urlencoded: as encodeURIComponent, a space becomes "+" and every line end ("\r\n"
// or a lone "\n") becomes "%0D%0A".
ClsString FormUrlEncode(ClsString const& text);
// As decodeURIComponent, and "+" becomes a space.
ClsString FormUrlDecode(ClsString const& text);

// Text to put into HTML, in an element or a quoted attribute: "&", "<", ">", '"' and "'" become "&amp;",
// "&lt;", "&gt;", "&quot;" and "&#39;"; every other byte stays.
ClsString HtmlEscape(ClsString const& text);
