// The order of questions: file order with skipped questions coming back,
// or random order without repeats.
#include <cstdlib>

#include "platform/pc.h"
#include "quiz/lxorder.h"
#include "quiz/lxprc.h"

int16_t GetNextSeqNo() {
    if (!Answered || Header.QuestionCount < 1) return 0;
    if (QuizMode == 1) {
        SeqNo = SetFind(Answered, SeqNo, 0);
        if (SeqNo < 0) SeqNo = SetFind(Answered, 0, 0);
        return SeqNo >= 0;
    }
    int16_t left = int16_t(Header.QuestionCount - SetTrue(Answered));
    if (left <= 0) return 0;
    if (left == 1) {
        SeqNo = SetFind(Answered, 0, 0);
        return 1;
    }
    // The question just answered or skipped is not drawn again at once.
    int16_t previous = int16_t(SeqNo - 1);
    do {
        SeqNo = int16_t((std::rand() & 0x7FFF) % Header.QuestionCount);
    } while (SeqNo == previous || SetGet(Answered, SeqNo));
    return 1;
}

void skip_question() {
    SeqNo++;
}

void seed() {
    std::srand(unsigned(bios_ticks() % 65535));
}
