// Code page 437, the PC's character set, against Unicode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

char32_t cp437_unicode(uint8_t byte);   // the glyph shown for a byte
const char* cp437_utf8(uint8_t byte);   // the same glyph as UTF-8
// The byte typed as c (printable only), or -1. A capital that code page 437
// lacks (À, Ê, Ô, Ÿ and the like) is typed as its small letter, where the
// code page has that.
int cp437_from_unicode(char32_t c);
// Letters as capitals and small letters count alike: A to Z, and the pairs
// code page 437 holds both of (Ç ç, Ü ü, É é, Ä ä, Å å, Æ æ, Ö ö, Ñ ñ).
// Any other byte is its own.
int cp437_tolower(uint8_t byte);
int cp437_casecmp(const char* a, const char* b);   // < 0, 0, > 0 after folding

// UTF-8, the host's encoding of text and file names.
// One sequence at s (n bytes there): its length 1..4 and the code point, or 0
// for a byte that starts no valid sequence (overlong, surrogate, cut short).
size_t utf8_decode(const char* s, size_t n, char32_t* out);
// True when the bytes are valid UTF-8 holding at least one multi-byte sequence.
bool utf8_has_multibyte(const char* s, size_t n);
// The byte of code point c: itself below 0x80, the glyph's byte from 0x80 up;
// -1 when code page 437 has no such character.
int cp437_from_char(char32_t c);
// Code page 437 text as UTF-8: bytes from 0x80 up as their glyphs; control
// bytes (below 0x20, and 0x7F) as their glyphs too when control_glyphs is set,
// so that no raw control byte reaches a terminal.
std::string cp437_to_utf8(std::string_view s, bool control_glyphs);
// UTF-8 text as code page 437; false (and *bad the code point, U+FFFD for
// bytes that are not UTF-8) when a character has no code page 437 form.
bool utf8_to_cp437(std::string_view s, std::string* out, char32_t* bad);
