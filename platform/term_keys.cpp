// The terminal's bytes as PC key codes: characters, Esc and Alt + letter,
// and the control sequences of the cursor and function keys.
#include "platform/cp437.h"
#include "platform/term.h"

namespace {

// A started sequence waits this long for its missing pieces, which may come
// late over a slow network link; then it is dropped whole.
constexpr int kSequenceMs = 1000;
// Longest sequence kept for matching; a longer one is read to its end and
// dropped.
constexpr size_t kMaxSeq = 32;
static_assert(kMaxSeq < 34);

constexpr bool IsFinal(uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}
constexpr bool IsParameter(uint8_t b) {
    return b >= 0x20 && b <= 0x3F;
}

}  // namespace

int16_t term_char_key(char32_t c) {
    if (c == '\n' || c == '\r') return K_ENTER;
    if (c == 127 || c == 8) return K_BS;
    if (c == 0) return 0;
    if (c < 0x7F) return int16_t(c);
    int b = cp437_from_unicode(c);
    return b > 0 ? int16_t(b) : int16_t(0);
}

void term_builtin_keys(TermKeyMap* map) {
    static const TermKeySeq builtin[] = {
        {"\033[A", K_UP}, {"\033[B", K_DOWN}, {"\033[C", K_RIGHT}, {"\033[D", K_LEFT},
        {"\033OA", K_UP}, {"\033OB", K_DOWN}, {"\033OC", K_RIGHT}, {"\033OD", K_LEFT},
        {"\033[H", K_HOME}, {"\033[F", K_END}, {"\033OH", K_HOME}, {"\033OF", K_END},
        {"\033[1~", K_HOME}, {"\033[4~", K_END}, {"\033[7~", K_HOME}, {"\033[8~", K_END},
        {"\033[5~", K_PGUP}, {"\033[6~", K_PGDN}, {"\033[2~", K_INS}, {"\033[3~", K_DEL},
        {"\033[Z", K_STAB},
        {"\033[1;5D", K_CTRLLEFT}, {"\033[1;5C", K_CTRLRIGHT}, {"\033[1;5F", K_CTRLEND},
        {"\033[1;5H", K_CTRLHOME}, {"\033[5;5~", K_CTRLPGUP}, {"\033[6;5~", K_CTRLPGDN},
        {"\033OP", K_F1}, {"\033OQ", K_F2}, {"\033OR", K_F3}, {"\033OS", K_F4},
        {"\033[11~", K_F1}, {"\033[12~", K_F2}, {"\033[13~", K_F3}, {"\033[14~", K_F4},
        {"\033[[A", K_F1}, {"\033[[B", K_F2}, {"\033[[C", K_F3}, {"\033[[D", K_F4},
        {"\033[[E", K_F5}, {"\033[15~", K_F5}, {"\033[17~", K_F6}, {"\033[18~", K_F7},
        {"\033[19~", K_F8}, {"\033[20~", K_F9}, {"\033[21~", K_F10},
        {"\033[23~", pc_extkey(0x85)}, {"\033[24~", pc_extkey(0x86)},   // F11, F12
        // The keypad in application mode types its characters.
        {"\033OM", K_ENTER}, {"\033Oj", '*'}, {"\033Ok", '+'}, {"\033Ol", ','},
        {"\033Om", '-'}, {"\033On", '.'}, {"\033Oo", '/'}, {"\033OX", '='},
        {"\033Op", '0'}, {"\033Oq", '1'}, {"\033Or", '2'}, {"\033Os", '3'},
        {"\033Ot", '4'}, {"\033Ou", '5'}, {"\033Ov", '6'}, {"\033Ow", '7'},
        {"\033Ox", '8'}, {"\033Oy", '9'},
    };
    for (const TermKeySeq& k : builtin) map->seqs.push_back(k);
}

int KeyDecoder::Feed(uint8_t b, int16_t out[2]) {
    switch (state_) {
    case GROUND:
        return Ground(b, out);
    case ESC:
        if (b == '[' || b == 'O') {
            state_ = b == '[' ? CSI : SS3;
            Keep(b);
            return 0;
        }
        Reset();
        if (int16_t alt = pc_altkey(b)) {
            out[0] = alt;
            return 1;
        }
        out[0] = K_ESC;
        return 1 + Ground(b, out + 1);
    case CSI:
        // The Linux console's F1..F5 are Esc [ [ and one letter.
        if (len_ == 2 && b == '[') {
            Keep(b);
            state_ = CSI_LINUX;
            return 0;
        }
        if (IsParameter(b)) {
            Keep(b);
            return 0;
        }
        [[fallthrough]];
    case CSI_LINUX:
    case SS3:
        if (IsFinal(b)) {
            Keep(b);
            int16_t key = len_ <= kMaxSeq ? Lookup() : int16_t(0);
            Reset();
            out[0] = key;
            return key ? 1 : 0;
        }
        // A byte no sequence holds: Esc O was Alt + O; a control sequence
        // was cut off and is dropped. The byte counts on its own.
        {
            bool alt_o = state_ == SS3;
            Reset();
            if (!alt_o) return Ground(b, out);
            out[0] = pc_altkey('O');
            return 1 + Ground(b, out + 1);
        }
    case UTF8:
        if ((b & 0xC0) == 0x80) {
            Keep(b);
            if (--utf8_left_ > 0) return 0;
            char32_t c = 0;
            bool whole = utf8_decode(seq_, len_, &c) == len_;
            Reset();
            out[0] = whole ? term_char_key(c) : int16_t(0);
            return out[0] ? 1 : 0;
        }
        Reset();   // a character cut short is dropped
        return Ground(b, out);
    }
    return 0;
}

int KeyDecoder::Ground(uint8_t b, int16_t out[2]) {
    if (b == 0x1B) {
        state_ = ESC;
        Keep(b);
        return 0;
    }
    int16_t key = 0;
    if (b < 0x80) {
        key = term_char_key(b);
    } else if (!map_->utf8) {
        key = map_->high[b - 0x80];
    } else if (b >= 0xC2 && b <= 0xF4) {
        state_ = UTF8;
        utf8_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        Keep(b);
        return 0;
    }
    out[0] = key;
    return key ? 1 : 0;
}

void KeyDecoder::Keep(uint8_t b) {
    if (len_ < sizeof seq_) seq_[len_] = char(b);
    if (len_ <= kMaxSeq) len_++;
}

void KeyDecoder::Reset() {
    state_ = GROUND;
    len_ = 0;
}

int16_t KeyDecoder::Lookup() const {
    for (const TermKeySeq& k : map_->seqs)
        if (k.bytes.size() == len_ && k.bytes.compare(0, len_, seq_, len_) == 0) return k.key;
    return 0;
}

int KeyDecoder::PendingWait() const {
    switch (state_) {
    case GROUND: return -1;
    case ESC: case SS3: return escdelay_;
    default: return kSequenceMs;
    }
}

int KeyDecoder::Expire(int16_t out[2]) {
    State was = state_;
    Reset();
    if (was == ESC) out[0] = K_ESC;
    else if (was == SS3) out[0] = pc_altkey('O');
    else return 0;
    return 1;
}
