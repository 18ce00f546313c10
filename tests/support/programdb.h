#pragma once

// A fixture for the data functions: the program's own connection `Connessione`
// on a fresh delivered database, with error reports recorded instead of shown.
// Header-only: it is for tests that link the core library.

#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "platform/base/clock.h"
#include "testdb.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace testdb {

class ProgramDbTest : public ::testing::Test
{
protected:
    DeliveredDb db;
    QStringList reports; // the error reports shown, in order

    void SetUp() override
    {
        Connessione = db.connect();
        setErrorReportSink([this](const QString &text) { reports << text; });
    }

    void TearDown() override
    {
        setErrorReportSink({});
        qz::setClockForTesting({});
        Connessione = db::Connection();
    }
};

} // namespace testdb
