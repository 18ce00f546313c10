#pragma once

#include "gestioneerrore.h"

#include "platform/db/dberror.h"

#include <QString>

#include <exception>

// How a procedure treats its errors, named once at its top:
//
//     ErrorMode onError(OnError::ReportStop, "FunzioniAnagrafica", "get_IDContatto");
//     onError.run([&] { ... });
//
// Ignore          a failing statement is skipped and the next one runs
// ReportStop      the error report is shown, then the procedure returns
// ReportContinue  the error report is shown, then the next statement runs
// Box             a critical box shows the error's description
// Pass            no handling: the error goes to the caller
//
// With Ignore and ReportContinue each statement goes in its own run(); with
// ReportStop and Box the body is one run() and the procedure returns after it.
// run() answers whether the statements ran without error.
enum class OnError { Ignore, ReportStop, ReportContinue, Box, Pass };

class ErrorMode
{
public:
    ErrorMode(OnError mode, QString module = QString(), QString procedure = QString(),
              QString boxTitle = QString())
        : m_mode(mode)
        , m_module(std::move(module))
        , m_procedure(std::move(procedure))
        , m_boxTitle(std::move(boxTitle))
    {}

    template<typename F> bool run(F &&statements)
    {
        if (m_mode == OnError::Pass) {
            statements();
            return true;
        }
        try {
            statements();
            return true;
        } catch (const db::DbError &e) {
            remember(e.description());
            if (m_mode == OnError::ReportStop || m_mode == OnError::ReportContinue)
                GestioneErrore(m_module, m_procedure, e);
            else
                handle(e.number(), e.source(), e.description());
        } catch (const std::exception &e) {
            remember(QString::fromUtf8(e.what()));
            handle(db::err::Fail, db::DbError::defaultSource(), QString::fromUtf8(e.what()));
        }
        m_failed = true;
        return false;
    }

    // True once any run() of this procedure has failed.
    bool failed() const { return m_failed; }
    // The description of the first error that a run() of this procedure met;
    // "" while none has failed.
    const QString &firstError() const { return m_firstError; }
    OnError mode() const { return m_mode; }

private:
    void remember(const QString &description)
    {
        if (!m_failed && m_firstError.isEmpty())
            m_firstError = description;
    }

    void handle(int number, const QString &source, const QString &description)
    {
        switch (m_mode) {
        case OnError::ReportStop:
        case OnError::ReportContinue:
            GestioneErrore(m_module, m_procedure, number, source, description);
            break;
        case OnError::Box:
            MostraErroreCritico(description, m_boxTitle);
            break;
        case OnError::Ignore:
        case OnError::Pass:
            break;
        }
    }

    OnError m_mode;
    QString m_module;
    QString m_procedure;
    QString m_boxTitle;
    bool m_failed = false;
    QString m_firstError;
};
