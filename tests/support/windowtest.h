#pragma once

// A fixture for the window tests: the data functions' fixture (a fresh
// delivered database as `Connessione`, error reports recorded in `reports`)
// plus the scripted dialog seam, the popup notices recorded in `avvisi` and a
// host for the window under test. What only some tests need (the data
// controls' connection, the critical boxes, a program folder, a fast tick
// counter) is switched on from the derived fixture's SetUp; TearDown undoes
// all of it but the settings file's name. Header-only: it is for tests that link quarzel_harness
// and a library of windows.

#include "core/funzioni_finestre.h"
#include "core/gestioneerrore.h"
#include "core/sharedform.h"
#include "harness.h"
#include "platform/base/apppaths.h"
#include "platform/widgets/datacontrol.h"
#include "programdb.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace harness {

class WindowTest : public testdb::ProgramDbTest
{
protected:
    ScriptedSeam seam;
    QStringList avvisi;  // the popup notices shown, in order
    QStringList critici; // the critical boxes shown, "title|text", once recorded
    // What holds the window under test (an MdiHost, or a plain widget); it
    // goes first at TearDown, with the window.
    std::unique_ptr<QWidget> host;

    // Every notice is expected to last 10 seconds in mode 0, as the program's own do.
    void SetUp() override
    {
        ProgramDbTest::SetUp();
        SharedForm::setPopupSink([this](const QString &testo, int secondi, int modo) {
            EXPECT_EQ(secondi, 10);
            EXPECT_EQ(modo, 0);
            avvisi << testo;
        });
    }

    void TearDown() override
    {
        host.reset();
        expectNoTopLevelWindowsLeft();
        setTickCounterForTesting({});
        setCriticalBoxSink({});
        SharedForm::setPopupSink({});
        kit::DataControl::setConnectionStringProvider({});
        qz::setAppDirForTesting(QString());
        ProgramDbTest::TearDown();
    }

    // Records the notices whatever their length and mode.
    void acceptAnyNotice()
    {
        SharedForm::setPopupSink([this](const QString &testo, int, int) { avvisi << testo; });
    }
    // The data controls open their recordsets on the test database.
    void connectDataControls()
    {
        kit::DataControl::setConnectionStringProvider(
            [] { return QStringLiteral("DSN=Quarzel;pwd=test;"); });
    }
    // Records the critical boxes in `critici` instead of showing them.
    void recordCriticalBoxes()
    {
        setCriticalBoxSink([this](const QString &titolo, const QString &testo) {
            critici << titolo + "|" + testo;
        });
    }
    // The program folder, and the settings file of that name in it.
    void useProgramDir(const QString &dir, const QString &iniName)
    {
        qz::setAppDirForTesting(dir);
        SharedForm::VX_ini_1().setFileName(dir + "/" + iniName);
    }
    // Every pause is over at its first look at the clock: each look moves the
    // tick counter on by `step` milliseconds.
    void useFastTicks(quint32 step)
    {
        setTickCounterForTesting([this, step] { return tick += step; });
    }
    quint32 tick = 0; // where the fast tick counter is

    // A new window of type W opened in a new MdiHost (the window is made once
    // the host is there), the host the active window.
    template<class W> W *openInNewHost()
    {
        host = std::make_unique<MdiHost>();
        auto *window = new W;
        openWindow(window);
        QApplication::setActiveWindow(host.get());
        return window;
    }
};

} // namespace harness
