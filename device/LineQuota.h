#pragma once

#include <QtGlobal>

// Lines that report events (such as dropped frames) at a bounded rate: one
// line per event, at most `perPeriod` in a period; the events beyond are
// counted and told in one line when the period ends. A flood of events thus
// gives a bounded number of lines and a count.
struct LineQuota
{
    int perPeriod;
    int told = 0;
    qint64 untold = 0;

    // An event: true when it gets a line of its own now.
    bool take()
    {
        if (told < perPeriod) {
            ++told;
            return true;
        }
        ++untold;
        return false;
    }
    // The period is over: how many events had no line; a new period starts.
    qint64 endPeriod()
    {
        const qint64 count = untold;
        told = 0;
        untold = 0;
        return count;
    }
};
