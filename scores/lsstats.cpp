// The figures of a database: the class summary and the item analysis,
// gathered one report at a time.
#include <algorithm>
#include <cmath>

#include "scores/lsstats.h"

// StatsAdd folds one report at a time into a DBSTATS, and the other Stats functions work out their
// figures from those sums and counts without changing them. Answer counts take in every report,
// while scores, tenths and correlation sums take in completed ones only. Reports are told apart by
// a key whose parts are joined with null bytes, so that "ab" and "c" do not run together like "a"
// and "bc".
std::string DatabaseKey(const SCOREREPORT& r) {
    return r.title + '\0' + r.dbfile + '\0' + std::to_string(r.questions) + '\0' + std::to_string(r.possible);
}

CLASSROW ClassRow(const SCOREREPORT& r) {
    return {r.student, r.started, r.elapsed, r.awarded, r.score, r.end};
}

// Numerator and denominator are doubled so that adding answered rounds by a half: 2 right of 3
// gives 40003 / 6 = 6667, or 66.67%.
bool StatsFacility(const QUESTIONSTATS& item, uint32_t* hundredths) {
    if (item.answered == 0) return false;
    *hundredths = uint32_t((uint64_t(item.right) * 20000 + item.answered) / (2 * uint64_t(item.answered)));
    return true;
}

void StatsAdd(DBSTATS& db, const SCOREREPORT& r) {
    db.reports++;
    db.ends[r.end]++;
    db.items.resize(std::max(db.items.size(), r.cells.size()));
    double total = 0;
    for (size_t q = 0; q < r.cells.size(); q++) {
        QUESTIONSTATS& item = db.items[q];
        int32_t cell = r.cells[q];
        if (cell == CELL_UNANSWERED) continue;
        item.answered++;
        if (cell >= 0) {
            item.right++;
            item.points = cell;
            total += cell;
        }
    }
    if (r.end != END_COMPLETED) return;
    db.completed++;
    db.scores[r.score]++;
    db.score_sum += r.score;
    db.tenths[std::min(r.score / 1000, TENTHS - 1)]++;
    db.ss += total;
    db.sss += total * total;
    for (size_t q = 0; q < r.cells.size(); q++) {
        double x = std::max(r.cells[q], 0);   // a wrong or unanswered question's points: none
        QUESTIONSTATS& item = db.items[q];
        item.sx += x;
        item.sxx += x * x;
        item.sxs += x * total;
    }
}

// The score of the completed report at rank i (from 0, lowest first; below
// the completed count).
static uint32_t score_at(const DBSTATS& db, uint64_t i) {
    auto at = db.scores.begin();
    for (; i >= at->second; ++at) i -= at->second;
    return at->first;
}

uint32_t StatsMedian(const DBSTATS& db) {
    if (db.completed == 0) return 0;
    // With 4 reports these are ranks 1 and 2, with 5 both are rank 2; the average is rounded half
    // up.
    uint32_t a = score_at(db, (db.completed - 1) / 2), b = score_at(db, db.completed / 2);
    return (a + b + 1) / 2;
}

uint32_t StatsMean(const DBSTATS& db) {
    // Rounded as in StatsFacility: a sum of 15001 over 2 reports gives 30004 / 4 = 7501.
    return db.completed ? uint32_t((db.score_sum * 2 + db.completed) / (2 * uint64_t(db.completed))) : 0;
}

uint32_t StatsLowest(const DBSTATS& db) {
    return db.scores.empty() ? 0 : db.scores.begin()->first;
}

uint32_t StatsHighest(const DBSTATS& db) {
    return db.scores.empty() ? 0 : db.scores.rbegin()->first;
}

// Pearson's correlation of x with y = s - x, the rest of the point total.
bool StatsDiscrimination(const DBSTATS& db, size_t q, double* r) {
    const QUESTIONSTATS& item = db.items[q];
    const double n = db.completed;
    const double sy = db.ss - item.sx;
    const double syy = db.sss - 2 * item.sxs + item.sxx;
    const double sxy = item.sxs - item.sxx;
    const double vx = n * item.sxx - item.sx * item.sx;
    const double vy = n * syy - sy * sy;
    // Sums of whole hundredths: a variance this small is rounding, not spread.
    if (vx < 0.5 || vy < 0.5) return false;
    *r = (n * sxy - item.sx * sy) / std::sqrt(vx * vy);
    return true;
}

std::vector<size_t> StatsMostMissed(const DBSTATS& db, size_t count) {
    std::vector<size_t> missed;
    for (size_t q = 0; q < db.items.size(); q++)
        if (db.items[q].answered > db.items[q].right) missed.push_back(q);
    auto wrong = [&](size_t q) { return db.items[q].answered - db.items[q].right; };
    std::stable_sort(missed.begin(), missed.end(), [&](size_t a, size_t b) { return wrong(a) > wrong(b); });
    missed.resize(std::min(missed.size(), count));
    return missed;
}
