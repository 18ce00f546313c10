/*
 * Turns a signal into an ordinary event: the handler writes a byte to one end of a socket pair,
 * and a notifier on the other end ends the program.
 */
#include "segnali.h"

#include "platform/base/clock.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int coppia[2] = {-1, -1};

// Only what is safe inside a signal handler: one byte to the event loop.
void alSegnale(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t scritti = ::write(coppia[0], &byte, 1);
}

} // namespace

void TerminaAiSegnali()
{
    // Without the pair no handler is installed, and the signals keep their previous effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, coppia) != 0)
        return;
    auto *notifica =
        new QSocketNotifier(coppia[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifica, &QSocketNotifier::activated, [] { qz::endProgram(); });
    struct sigaction azione = {};
    azione.sa_handler = alSegnale;
    sigemptyset(&azione.sa_mask);
    azione.sa_flags = SA_RESTART;
    // Done last, so the handler cannot run before the pair exists.
    for (const int segnale : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(segnale, &azione, nullptr);
}
