#include "hiddfu_worker.h"

#include <cmath>

hiddfu_worker::hiddfu_worker(QObject *parent)
    : QObject(parent)
{
    aborted.store(false);
}

void hiddfu_worker::setBusyLimits(int eraseMs, int writeMs)
{
    m_eraseLimitMs.store(eraseMs);
    m_writeLimitMs.store(writeMs);
}

int hiddfu_worker::percent(quint64 written, quint64 len)
{
    if (len == 0)
        return 100;
    return int(std::floor(double(written) * 100.0 / double(len) + 0.5));
}

void hiddfu_worker::abort()
{
    aborted.store(true);
}
