// The order of questions: file order with skipped questions coming back,
// or random order without repeats.
#include <cstdlib>

#include "platform/pc.h"
#include "quiz/lxorder.h"

// Any mode other than MODE_SEQUENTIAL is random order.
bool GetNextSeqNo(Quiz& q) {
    if (!q.Answered) return false;   // no database: a loaded one has a question or more
    if (q.QuizMode == MODE_SEQUENTIAL) {
        q.SeqNo = SetFind(q.Answered, q.SeqNo, 0);
        if (q.SeqNo < 0) q.SeqNo = SetFind(q.Answered, 0, 0);
        return q.SeqNo >= 0;
    }
    int16_t left = int16_t(q.Header.QuestionCount - SetTrue(q.Answered));
    if (left <= 0) return false;
    if (left == 1) {
        q.SeqNo = SetFind(q.Answered, 0, 0);
        return true;
    }
    // The question just answered or skipped is not drawn again at once.
    int16_t previous = int16_t(q.SeqNo - 1);
    do {
        q.SeqNo = int16_t((std::rand() & 0x7FFF) % q.Header.QuestionCount);
    } while (q.SeqNo == previous || SetGet(q.Answered, q.SeqNo));
    return true;
}

void skip_question(Quiz& q) {
    q.SeqNo++;
}

void seed() {
    std::srand(unsigned(bios_ticks() % 65535));
}
