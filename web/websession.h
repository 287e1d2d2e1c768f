// The session table: every running quiz of the server, whether a browser is
// attached to it or it waits out the grace for one to come back.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// 128 bits from the system's random source: the only thing that lets a
// browser back into a running quiz.
using SessionKey = std::array<uint8_t, 16>;

bool NewSessionKey(SessionKey* key);                      // false when the source failed
std::string KeyText(const SessionKey& key);               // 32 lower-case hex digits
bool KeyFromText(std::string_view text, SessionKey* key); // false unless 32 hex digits

// Why a session ends, for the log.
enum class SessionEnd { QUIZ_ENDED, DROPPED, MAX_LENGTH, SERVER_STOPPED };
const char* SessionEndText(SessionEnd how);

struct SessionEntry {
    uint64_t Id;
    SessionKey Key;
    std::string Quiz;
    std::string Student;   // from the login proxy, or ""
    bool Attached;
    bool Ending;           // told to end: no longer due, nor found by its key
    int64_t StartedAt;     // milliseconds of the server's steady clock
    int64_t DetachedAt;
};

struct SessionTable {
    int MaxSessions = 300;
    int64_t GraceMs = 120000;
    int64_t MaxLengthMs = 12 * 3600 * 1000LL;
    uint64_t NextId = 1;
    std::vector<SessionEntry> Entries;
};

// Whether one more session may start.
bool SessionRoom(const SessionTable& t);
// A new attached session; its id, or 0 when the table is full.
uint64_t SessionAdd(SessionTable& t, const SessionKey& key, const std::string& quiz,
                    const std::string& student, int64_t now);
// The session of key, for quiz and student; 0 when there is none.
uint64_t SessionFind(const SessionTable& t, const SessionKey& key, const std::string& quiz,
                     const std::string& student);
SessionEntry* SessionOf(SessionTable& t, uint64_t id);
void SessionAttach(SessionTable& t, uint64_t id);
void SessionDetach(SessionTable& t, uint64_t id, int64_t now);
// The quiz was told to end; it still counts until it is removed.
void SessionEnding(SessionTable& t, uint64_t id);
void SessionRemove(SessionTable& t, uint64_t id);

struct SessionDue {
    uint64_t Id;
    SessionEnd How;
};
// The sessions whose grace or whose length ran out by now.
std::vector<SessionDue> SessionsDue(const SessionTable& t, int64_t now);
// The earliest moment a session falls due; INT64_MAX when none can.
int64_t SessionNextDue(const SessionTable& t);
