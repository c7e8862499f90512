/*
 * A single-shot timer quits the nested loop that exec() runs.
 */
#include "DfuDelay.h"

#include <QEventLoop>
#include <QTimer>

void dfuDelay(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
