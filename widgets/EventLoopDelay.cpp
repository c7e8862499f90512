/*
 * Runs a nested event loop until a single-shot timer quits it; negative times count as 0.
 */
#include "EventLoopDelay.h"

#include <QEventLoop>
#include <QTimer>

void delay(int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(qMax(0, ms));
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start();
    loop.exec();
}
