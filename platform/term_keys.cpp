// The terminal's bytes as PC key codes: characters, Esc and Alt + letter,
// and the control sequences of the cursor and function keys.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/cp437.h"
#include "platform/term.h"

namespace {

// A character cut short waits this long for its missing bytes, which may
// come late over a slow network link; then it is dropped.
constexpr int kCharacterMs = 1000;

// The bytes of a control sequence by ECMA-48: parameters, then
// intermediates, then one final byte. rxvt and Eterm end their shifted keys
// and F21, F22 with '$' (Esc [ 2 3 $), which ECMA-48 makes an intermediate;
// no key has '$' before a final byte, so here it is a final one.
constexpr bool IsFinal(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || b == '$';
}
constexpr bool IsParameter(uint8_t b) {
    return b >= 0x30 && b <= 0x3F;
}
constexpr bool IsIntermediate(uint8_t b) {
    return b >= 0x20 && b <= 0x2F;
}
constexpr bool IsControl(uint8_t b) {
    return b < 0x20 || b == 0x7F;
}

// The PC keys of terminfo's key names, in the order they count where two
// keys of one terminal send the same bytes.
struct CapKey {
    const char* name;
    int16_t key;
};
constexpr CapKey kNamedKeys[] = {
    {"kcuu1", K_UP}, {"kcud1", K_DOWN}, {"kcub1", K_LEFT}, {"kcuf1", K_RIGHT},
    {"khome", K_HOME}, {"kend", K_END}, {"kpp", K_PGUP}, {"knp", K_PGDN},
    {"kich1", K_INS}, {"kdch1", K_DEL}, {"kcbt", K_STAB}, {"kcbt2", K_STAB},
    {"kent", K_ENTER}, {"kbs", K_BS},
    // The keys some keyboards label Find, Select and lower left. (The
    // keypad's keys, ka1 to kc3, are left to the sequences below: in
    // application mode they type their digits.)
    {"kfnd", K_HOME}, {"kslt", K_END}, {"kll", K_END},
    // xterm's Shift-Up and Shift-Down; Shift with a cursor key is the key
    // itself on the PC.
    {"kri", K_UP}, {"kind", K_DOWN},
};

// The cursor keys' names with Shift (no digit), and with Alt (3) and Ctrl
// (5) after them: the PC's scan codes of the key, with Alt, with Ctrl.
struct CursorKey {
    const char* name;
    uint8_t plain, alt, ctrl;
};
constexpr CursorKey kCursorKeys[] = {
    {"kUP", 0x48, 0x98, 0x8D}, {"kDN", 0x50, 0xA0, 0x91}, {"kLFT", 0x4B, 0x9B, 0x73},
    {"kRIT", 0x4D, 0x9D, 0x74}, {"kHOM", 0x47, 0x97, 0x77}, {"kEND", 0x4F, 0x9F, 0x75},
    {"kPRV", 0x49, 0x99, 0x84}, {"kNXT", 0x51, 0xA1, 0x76}, {"kIC", 0x52, 0xA2, 0x92},
    {"kDC", 0x53, 0xA3, 0x93},
};

// F1..F10 and F11, F12 of terminfo's sets of twelve: alone, with Shift,
// Ctrl, Ctrl-Shift (which the PC has not) and Alt.
constexpr uint8_t kFirstF[] = {0x3B, 0x54, 0x5E, 0, 0x68};
constexpr uint8_t kF11[] = {0x85, 0x87, 0x89, 0, 0x8B};
static_assert(std::size(kF11) == std::size(kFirstF));
constexpr int kSetOfF = 12;

// The ranks of the key names, one after the other: the named keys, the
// function keys, the cursor keys, and last a name the PC has no key for.
constexpr int kFRank = int(std::size(kNamedKeys));
constexpr int kCursorRank = kFRank + int(std::size(kFirstF)) * kSetOfF;
constexpr int kNoKeyRank = kCursorRank + int(std::size(kCursorKeys));

// The PC key of a key name and the rank it counts with.
int16_t NameKey(const std::string& name, int* rank) {
    *rank = kNoKeyRank;
    for (size_t i = 0; i < std::size(kNamedKeys); i++)
        if (name == kNamedKeys[i].name) {
            *rank = int(i);
            return kNamedKeys[i].key;
        }
    if (name.size() > 2 && name.size() <= 4 && name.compare(0, 2, "kf") == 0 &&
        name.find_first_not_of("0123456789", 2) == std::string::npos && name[2] != '0') {
        int n = std::stoi(name.substr(2)) - 1;
        int set = n / kSetOfF, f = n % kSetOfF;
        if (set >= int(std::size(kFirstF)) || !kFirstF[set]) return 0;
        *rank = kFRank + n;
        return pc_extkey(uint8_t(f < 10 ? kFirstF[set] + f : kF11[set] + f - 10));
    }
    for (size_t i = 0; i < std::size(kCursorKeys); i++) {
        const CursorKey& c = kCursorKeys[i];
        size_t len = std::strlen(c.name);
        if (name.compare(0, len, c.name) != 0) continue;
        std::string mod = name.substr(len);
        uint8_t scan = mod.empty() ? c.plain : mod == "3" ? c.alt : mod == "5" ? c.ctrl : 0;
        if (!scan) return 0;
        *rank = kCursorRank + int(i);
        return pc_extkey(scan);
    }
    return 0;
}

const TermKeySeq kBuiltinKeys[] = {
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

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int16_t term_char_key(char32_t c) {
    if (c == '\n' || c == '\r') return K_ENTER;
    if (c == 127 || c == 8) return K_BS;
    if (c == 0) return 0;
    if (c < 0x80) return int16_t(c);
    return int16_t(std::max(cp437_from_unicode(c), 0));
}

int16_t term_cap_key(const std::string& name) {
    int rank;
    return NameKey(name, &rank);
}

void term_load_keys(TermKeyMap* map, const std::vector<TermKeyCap>& caps) {
    struct Own {
        int rank;
        TermKeySeq seq;
    };
    std::vector<Own> own;
    for (const TermKeyCap& c : caps) {
        // kmous starts a mouse report, which is never asked for.
        if (c.name == "kmous" || c.bytes.empty()) continue;
        int rank;
        int16_t key = NameKey(c.name, &rank);
        bool sequence = c.bytes.size() >= 2 && c.bytes[0] == '\033';
        // A key that sends one control byte (cons25's Delete sends DEL) is
        // taken only for a PC key; else the byte stays the character it is.
        bool control = c.bytes.size() == 1 && IsControl(uint8_t(c.bytes[0])) && c.bytes[0] != '\033';
        // A key the PC has not that sends what the common emulators send
        // for one it has (xterm's keypad in application mode) is that one.
        bool builtin = false;
        for (const TermKeySeq& k : kBuiltinKeys) builtin = builtin || k.bytes == c.bytes;
        if ((sequence && (key || !builtin)) || (control && key)) own.push_back({rank, {c.bytes, key}});
    }
    std::stable_sort(own.begin(), own.end(), [](const Own& a, const Own& b) { return a.rank < b.rank; });
    map->seqs.clear();
    for (const Own& o : own) map->seqs.push_back(o.seq);
    for (const TermKeySeq& k : kBuiltinKeys) {
        bool clash = false;
        for (const Own& o : own)
            clash = clash || StartsWith(k.bytes, o.seq.bytes) || StartsWith(o.seq.bytes, k.bytes);
        if (!clash) map->seqs.push_back(k);
    }
}

int KeyDecoder::Feed(uint8_t b, int16_t out[kMaxKeys]) {
    if (state_ == GROUND) return Ground(b, out);
    if (state_ == UTF8) return Utf8(b, out);
    State next = Next(b);
    if (next == CSI && IsIntermediate(b)) intermediate_ = true;
    Keep(b);
    // The map first: its sequences are what this terminal sends, also where
    // they depart from ECMA-48. A broken sequence is no key.
    if (state_ != BROKEN && next != BROKEN) {
        bool longer;
        std::optional<int16_t> key = Match(&longer);
        if (longer) {
            if (next == CSI || next == SS3) state_ = next;
            else state_ = state_ == ESC ? ESC_PAIR : ENDED;
            return 0;
        }
        if (key) {
            Reset();
            out[0] = *key;
            return *key ? 1 : 0;
        }
    }
    switch (next) {
    case SS3: case CSI: case BROKEN:
        state_ = next;
        return 0;
    case CUT:   // a control byte cuts the sequence, which is dropped
        Reset();
        return Ground(b, out);
    case ALT_O:
        Reset();
        out[0] = pc_altkey('O');
        return 1 + Ground(b, out + 1);
    case PAIR:
        Reset();
        if (int16_t alt = pc_altkey(b)) {
            out[0] = alt;
            return 1;
        }
        out[0] = K_ESC;
        return 1 + Ground(b, out + 1);
    case FALL: {
        // The bytes left the map's keys where the rules had ended them: a
        // pair as Esc and its byte would be, a sequence dropped.
        bool pair = state_ == ESC_PAIR;
        uint8_t second = uint8_t(seq_[1]);
        Reset();
        int n = pair ? PairKeys(second, out) : 0;
        return n + Ground(b, out + n);
    }
    default:   // END: a sequence no key sends, dropped whole
        Reset();
        return 0;
    }
}

// Where the byte takes a held sequence by ECMA-48 alone.
KeyDecoder::State KeyDecoder::Next(uint8_t b) {
    switch (state_) {
    case ESC:
        return b == '[' ? CSI : b == 'O' ? SS3 : PAIR;
    case SS3:
        // Esc O and one byte is a key; Esc O with parameters (xterm's
        // Shift-F1, Esc O 2 P) is a control sequence.
        if (IsFinal(b)) return END;
        if (IsParameter(b) || IsIntermediate(b)) return CSI;
        return ALT_O;
    case CSI:
        if (IsFinal(b)) return END;
        if (IsParameter(b)) return intermediate_ ? BROKEN : CSI;
        if (IsIntermediate(b)) return CSI;
        return b < 0x20 ? CUT : BROKEN;
    case BROKEN:
        if (IsFinal(b)) return END;
        return b < 0x20 ? CUT : BROKEN;
    default:   // ESC_PAIR, ENDED: the rules ended it a byte ago
        return FALL;
    }
}

int KeyDecoder::Ground(uint8_t b, int16_t* out) {
    if (b == 0x1B) {
        state_ = ESC;
        Keep(b);
        return 0;
    }
    int16_t key = 0;
    if (IsControl(b)) {
        key = term_char_key(b);
        for (const TermKeySeq& k : map_->seqs)
            if (k.bytes.size() == 1 && uint8_t(k.bytes[0]) == b) {
                key = k.key;
                break;
            }
    } else if (b < 0x80) {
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

int KeyDecoder::Utf8(uint8_t b, int16_t* out) {
    if ((b & 0xC0) != 0x80) {
        Reset();   // a character cut short is dropped
        return Ground(b, out);
    }
    Keep(b);
    if (--utf8_left_ > 0) return 0;
    char32_t c = 0;
    bool whole = utf8_decode(seq_.data(), seq_.size(), &c) == seq_.size();
    Reset();
    out[0] = whole ? term_char_key(c) : int16_t(0);
    return out[0] ? 1 : 0;
}

// Esc and a byte that is no key: Alt + letter, else Esc and the character.
int KeyDecoder::PairKeys(uint8_t second, int16_t* out) const {
    if (int16_t alt = pc_altkey(second)) {
        out[0] = alt;
        return 1;
    }
    out[0] = K_ESC;
    out[1] = second < 0x80 ? term_char_key(second) : int16_t(0);
    return out[1] ? 2 : 1;
}

// The key of the map's sequence that the bytes held are, if they are one,
// and whether a longer one goes on from them.
std::optional<int16_t> KeyDecoder::Match(bool* longer) const {
    *longer = false;
    std::optional<int16_t> key;
    if (seq_.size() > kMaxSeq) return key;
    for (const TermKeySeq& k : map_->seqs) {
        if (!k.bytes.starts_with(seq_)) continue;
        if (k.bytes.size() > seq_.size())
            *longer = true;
        else if (!key)
            key = k.key;
    }
    return key;
}

// Past kMaxSeq bytes the sequence stops one byte beyond, which no key matches.
void KeyDecoder::Keep(uint8_t b) {
    if (seq_.size() <= kMaxSeq) seq_ += char(b);
}

void KeyDecoder::Reset() {
    state_ = GROUND;
    seq_.clear();
    intermediate_ = false;
}

int KeyDecoder::PendingWait() const {
    switch (state_) {
    case ESC: case SS3: case ESC_PAIR: return escdelay_;
    case UTF8: return kCharacterMs;
    default: return -1;
    }
}

int KeyDecoder::Expire(int16_t out[kMaxKeys]) {
    switch (state_) {
    case ESC:
        Reset();
        out[0] = K_ESC;
        return 1;
    case SS3:
        Reset();
        out[0] = pc_altkey('O');
        return 1;
    case ESC_PAIR: {
        bool longer;
        std::optional<int16_t> key = Match(&longer);
        uint8_t second = uint8_t(seq_[1]);
        Reset();
        if (!key) return PairKeys(second, out);
        out[0] = *key;
        return *key ? 1 : 0;
    }
    case UTF8:
        Reset();
        return 0;
    default:   // a control sequence waits for its final byte
        return 0;
    }
}
