// Code page 437, the PC's character set, against Unicode.
#pragma once
#include <cstdint>

char32_t cp437_unicode(uint8_t byte);   // the glyph shown for a byte
const char* cp437_utf8(uint8_t byte);   // the same glyph as UTF-8
int cp437_from_unicode(char32_t c);     // the byte typed as c (printable only), or -1
