// The definition file as lines of code page 437 text, and the small readers
// of its words: keywords, leading blanks, answers, numbers and time limits.
#pragma once
#include <array>
#include <cstdint>

#include "compiler/lxcrun.h"
#include "platform/dos.h"
#include "platform/pcdefs.h"

// Reads the whole definition file into c.Source, turning UTF-8 text into
// code page 437; false after the message of a read that failed or of a
// character that code page 437 cannot hold.
bool SourceLoad(COMPILE& c, DOSFILE* fp);
void SourceFree(COMPILE& c);                     // gives the text back
// The next line into c.LineBuf and its length as a string (up to a NUL
// byte in it) into c.LineLen, tabs expanded, counted in c.LineNo; null at
// the end.
char* GetLine(COMPILE& c);

inline bool IsWhite(char c) { return ascii_isspace(uint8_t(c)); }  // blank or 9 to 13
// The bytes that make up words: any but NUL and white space, told by one look.
inline constexpr auto kWordBytes = [] {
    std::array<bool, 256> word{};
    for (int b = 1; b < 256; b++) word[size_t(b)] = !ascii_isspace(b);
    return word;
}();
inline bool IsWordByte(char c) { return kWordBytes[uint8_t(c)]; }
bool IsKeyword(const char* line, const char* keyword); // line holds the keyword alone
size_t StripLead(char* text, size_t len);        // leading white space gone; the new length
size_t FormatAnswer(char* text);                 // words joined by single blanks; the new length
int32_t Number(const char* p);                   // a decimal number as atoi reads it
int16_t TimeConvert(const char* text);           // seconds, or -1 when invalid
