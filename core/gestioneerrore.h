#pragma once

#include <QString>

#include <functional>

namespace db {
class DbError;
}

// The error report: nine lines naming the procedure and the error, put on the
// clipboard and shown in a modal critical box titled "Errore". The data
// libraries only build the text; the window layer installs the sink that shows
// it (tests install one that records it). It never raises.
QString TestoGestioneErrore(const QString &Modulo, const QString &Procedura, int Numero,
                            const QString &Sorgente, const QString &Descrizione);
void GestioneErrore(const QString &Modulo, const QString &Procedura, int Numero,
                    const QString &Sorgente, const QString &Descrizione);
// A lock held by another program is reported once per user action.
void GestioneErrore(const QString &Modulo, const QString &Procedura, const db::DbError &e);

using ErrorReportSink = std::function<void(const QString &text)>;
void setErrorReportSink(ErrorReportSink sink);

// Procedures whose errors show their description in a critical box (exports,
// adding an instalment, creating the data source, euro rounding) go through
// this sink: title (empty: the application's title) and text.
using CriticalBoxSink = std::function<void(const QString &title, const QString &text)>;
void setCriticalBoxSink(CriticalBoxSink sink);
void MostraErroreCritico(const QString &description, const QString &title = QString());

// The support forum address printed at the end of the report and named by the
// error notice; start-up hands it the installation setting (installazione.h).
void setIndirizzoForum(const QString &address);
QString IndirizzoForumSegnalazioni();
