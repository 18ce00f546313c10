/*
 * Polls every 100 ms until the thread's event loop depth is back to what it was at the call, then
 * runs the callback once.
 */
#include "azione.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace qz {

bool afterCurrentAction(std::function<void()> done)
{
    QCoreApplication *app = QCoreApplication::instance();
    const int livello = QThread::currentThread()->loopLevel();
    if (!app || livello == 0)
        return false;
    auto *controllo = new QTimer(app);
    controllo->setInterval(100);
    QObject::connect(controllo, &QTimer::timeout, controllo, [controllo, livello, done] {
        if (QThread::currentThread()->loopLevel() > livello)
            return; // a box of the action is still open
        // Stopped before done(), which may run a loop of its own in which the timer would fire
        // again.
        controllo->stop();
        controllo->deleteLater();
        done();
    });
    controllo->start();
    return true;
}

} // namespace qz
