// The session table. A few hundred entries at most, so a plain vector.
#include "web/websession.h"

#include <sys/random.h>

#include <algorithm>
#include <climits>

namespace {

// Compares every byte whatever the first difference, so the time taken says
// nothing about how much of a guessed key was right.
bool same_key(const SessionKey& a, const SessionKey& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

// The end is the earlier of two limits: the start plus MaxLengthMs and, only while detached,
// DetachedAt plus GraceMs. With the defaults, a session started at 0 and detached at 1,000,000 is
// due at 1,120,000; attaching it again moves that back to 43,200,000.
int64_t due_at(const SessionTable& t, const SessionEntry& e) {
    int64_t end = e.StartedAt + t.MaxLengthMs;
    if (!e.Attached) end = std::min(end, e.DetachedAt + t.GraceMs);
    return end;
}

}  // namespace

// getrandom may deliver fewer bytes than asked, so the loop carries on from got. After false the
// key may be partly filled and must not be used.
bool NewSessionKey(SessionKey* key) {
    size_t got = 0;
    while (got < key->size()) {
        ssize_t n = getrandom(key->data() + got, key->size() - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

std::string KeyText(const SessionKey& key) {
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : key) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

bool KeyFromText(std::string_view text, SessionKey* key) {
    // With the length fixed here, each two-character substr below stays in range.
    if (text.size() != 32) return false;
    for (size_t i = 0; i < 16; ++i) {
        int v = 0;
        for (char c : text.substr(2 * i, 2)) {
            // Upper-case digits give -1 and are refused, so the only text accepted for a key is
            // the one KeyText writes.
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        (*key)[i] = uint8_t(v);
    }
    return true;
}

const char* SessionEndText(SessionEnd how) {
    switch (how) {
    case SessionEnd::QUIZ_ENDED: return "quiz-ended";
    case SessionEnd::DROPPED: return "dropped";
    case SessionEnd::MAX_LENGTH: return "max-length";
    case SessionEnd::SERVER_STOPPED: return "server-stopped";
    }
    return "?";
}

// Entries marked Ending still take up room until SessionRemove drops them.
bool SessionRoom(const SessionTable& t) {
    return int(t.Entries.size()) < t.MaxSessions;
}

uint64_t SessionAdd(SessionTable& t, const SessionKey& key, const std::string& quiz,
                    const std::string& student, int64_t now) {
    // 0 can stand for failure because NextId starts at 1.
    if (!SessionRoom(t)) return 0;
    uint64_t id = t.NextId++;
    // DetachedAt starts as 0, which due_at does not read while the session is attached.
    t.Entries.push_back({id, key, quiz, student, true, false, now, 0});
    return id;
}

uint64_t SessionFind(const SessionTable& t, const SessionKey& key, const std::string& quiz,
                     const std::string& student) {
    // There is no early exit: every entry's key is compared, and the last match would win.
    uint64_t found = 0;
    for (const SessionEntry& e : t.Entries)
        if (same_key(e.Key, key) && !e.Ending && e.Quiz == quiz && e.Student == student) found = e.Id;
    return found;
}

// The pointer leads into the vector, so a later SessionAdd or SessionRemove can invalidate it;
// keep the id instead.
SessionEntry* SessionOf(SessionTable& t, uint64_t id) {
    for (SessionEntry& e : t.Entries)
        if (e.Id == id) return &e;
    return nullptr;
}

void SessionAttach(SessionTable& t, uint64_t id) {
    if (SessionEntry* e = SessionOf(t, id)) e->Attached = true;
}

void SessionDetach(SessionTable& t, uint64_t id, int64_t now) {
    // An id that was already removed is passed over silently.
    if (SessionEntry* e = SessionOf(t, id)) {
        e->Attached = false;
        e->DetachedAt = now;
    }
}

void SessionEnding(SessionTable& t, uint64_t id) {
    if (SessionEntry* e = SessionOf(t, id)) e->Ending = true;
}

void SessionRemove(SessionTable& t, uint64_t id) {
    std::erase_if(t.Entries, [id](const SessionEntry& e) { return e.Id == id; });
}

std::vector<SessionDue> SessionsDue(const SessionTable& t, int64_t now) {
    std::vector<SessionDue> due;
    for (const SessionEntry& e : t.Entries) {
        // A session is due in the very millisecond its limit is reached. Nothing is marked here,
        // so it is reported again on each call until SessionEnding or SessionRemove.
        if (e.Ending || due_at(t, e) > now) continue;
        // When grace and length have both run out, MAX_LENGTH is the reason given.
        bool too_long = now >= e.StartedAt + t.MaxLengthMs;
        due.push_back({e.Id, too_long ? SessionEnd::MAX_LENGTH : SessionEnd::DROPPED});
    }
    return due;
}

int64_t SessionNextDue(const SessionTable& t) {
    int64_t next = INT64_MAX;
    // An ending session would otherwise hold the result in the past, although SessionsDue no
    // longer reports it.
    for (const SessionEntry& e : t.Entries)
        if (!e.Ending) next = std::min(next, due_at(t, e));
    return next;
}
