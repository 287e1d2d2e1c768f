// The records of the database and help files as bytes: every field at its
// offset, little-endian, its strings cut to their fields when read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/dbformat.h"
#include "formats/helpformat.h"

namespace {

// Bytes of a buffer that neither the encoder nor the decoder should leave.
constexpr uint8_t kStale = 0xEE;

std::vector<uint8_t> Image(size_t size, std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> fields) {
    std::vector<uint8_t> image(size, 0);
    for (const auto& [at, bytes] : fields) std::memcpy(image.data() + at, bytes.data(), bytes.size());
    return image;
}

// Each field of a different value, every byte of it different, the signed
// ones below 0.
DBHEADER Header() {
    DBHEADER h;
    std::memset(&h, 0, sizeof h);
    std::strcpy(h.Title, "Caf\x82");
    h.QuestionCount = 0x0102;
    h.TimeLimit = -2;
    h.ModeLock = 0x0304;
    h.NoClear = 0x0506;
    h.NoAnswerDisplay = 0x0708;
    h.TotalWeight = 0x0A0B0C0D;
    std::strcpy(h.ScoreFile, "S.TXT");
    return h;
}

const std::vector<uint8_t> kHeaderImage = Image(DBHEADER_BYTES, {
    {0, {'C', 'a', 'f', 0x82}},
    {71, {0x02, 0x01, 0xFE, 0xFF, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 0x0D, 0x0C, 0x0B, 0x0A}},
    {85, {'S', '.', 'T', 'X', 'T'}},
});

// The record written is these bytes; read back and written again, each
// field comes to the same bytes.
template <typename Record>
void ExpectLayout(const Record& record, const std::vector<uint8_t>& want, void (*encode)(const Record&, uint8_t*),
                  void (*decode)(const uint8_t*, Record&)) {
    std::vector<uint8_t> image(want.size(), kStale);
    encode(record, image.data());
    EXPECT_EQ(image, want);
    Record back;
    std::memset(&back, kStale, sizeof back);
    decode(want.data(), back);
    image.assign(want.size(), kStale);
    encode(back, image.data());
    EXPECT_EQ(image, want);
}

}  // namespace

// Strings that fill their fields to the last byte end one short of it.
TEST(DatabaseLayout, HeaderStringsEndWithinTheirFields) {
    const std::vector<uint8_t> image(DBHEADER_BYTES, 'x');
    DBHEADER h;
    dbformat::DecodeHeader(image.data(), h);
    EXPECT_EQ(std::string(h.Title), std::string(70, 'x'));
    EXPECT_EQ(std::string(h.ScoreFile), std::string(64, 'x'));
}

TEST(DatabaseLayout, HeaderAndIndexEntryAreTheirFieldsAtTheirOffsets) {
    ExpectLayout(Header(), kHeaderImage, dbformat::EncodeHeader, dbformat::DecodeHeader);
    ExpectLayout(INDEXENTRY{0x0102, 0x03040506, -1, 0x0708090A, -0x0B0C},
                 {0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0xFF, 0xFF, 0x0A, 0x09, 0x08, 0x07, 0xF4, 0xF4},
                 dbformat::EncodeEntry, dbformat::DecodeEntry);
}

TEST(HelpLayout, HeaderAndTopicAreTheirFieldsAtTheirOffsets) {
    std::vector<uint8_t> image(HELP_HEADER_BYTES, kStale);
    helpformat::EncodeHeader(0x0102, -2, image.data());
    EXPECT_EQ(image, (std::vector<uint8_t>{0x02, 0x01, 0xFE, 0xFF}));
    uint16_t size = 0;
    int16_t count = 0;
    helpformat::DecodeHeader(image.data(), size, count);
    EXPECT_EQ(size, 0x0102);
    EXPECT_EQ(count, -2);

    const std::vector<uint8_t> want = {0x04, 0x03, 0x02, 0x81, 0x06, 0x05, 0xF8, 0xF8, 'I', 'n', 0};
    image.assign(want.size(), kStale);
    helpformat::EncodeTopic({int32_t(0x81020304u), 0x0506, -0x0708, nullptr}, image.data());
    image[8] = 'I', image[9] = 'n', image[10] = 0;
    EXPECT_EQ(image, want);
    const HELPTOPIC t = helpformat::DecodeTopic(want.data());
    EXPECT_EQ(uint32_t(t.Offset), 0x81020304u);
    EXPECT_EQ(t.Lines, 0x0506);
    EXPECT_EQ(t.Width, -0x0708);
    EXPECT_EQ(t.Name, reinterpret_cast<const char*>(want.data() + HELPTOPIC_FIXED));
}
