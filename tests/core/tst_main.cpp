// The main window: caption, background, toolbar, backup reminder and the end
// of the program.
#include "core/installazione.h"
#include "core/main.h"
#include "core/sharedform.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/widgets/dialogs.h"
#include "tests/support/printers.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct FineProgramma
{
};

struct Popup
{
    QString testo;
    int secondi;
    int modo;
};

const QString AvvisoBackup =
    QStringLiteral("Quarzel! ti consiglia di effettuare una copia di sicurezza dei tuoi dati!");

class FinestraPrincipale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qz::setAppDirForTesting(m_programma.path());
        SharedForm::VX_ini_1().setFileName(m_programma.filePath("quarzel.ini"));
        qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2004, 3, 16), QTime(10, 30)); });
        SharedForm::setPopupSink([this](const QString &testo, int secondi, int modo) {
            popup.push_back({testo, secondi, modo});
        });
        qz::setEndProgramForTesting([] { throw FineProgramma(); });
    }

    void TearDown() override
    {
        delete Main::existing();
        qz::setEndProgramForTesting({});
        SharedForm::setPopupSink({});
        qz::setClockForTesting({});
        qz::setAppDirForTesting(QString());
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    }

    QString ultimoAvviso() const
    {
        return SharedForm::VX_ini_1().readKey(QStringLiteral("Remind"),
                                              QStringLiteral("LastBackupWarning"));
    }
    void attiva(Main &finestra)
    {
        QEvent attivazione(QEvent::WindowActivate);
        QApplication::sendEvent(&finestra, &attivazione);
    }

    QTemporaryDir m_programma;
    std::vector<Popup> popup;
};

TEST_F(FinestraPrincipale, LoadsMaximisedWithCaptionAndBackground)
{
    Main &finestra = Main::instance();
    finestra.Mostra();

    EXPECT_EQ(finestra.windowTitle(),
              QStringLiteral("Quarzel! v. 4.3.31 (") + IndirizzoWeb() + QStringLiteral(")"));
    EXPECT_TRUE(finestra.isMaximized());
    EXPECT_EQ(finestra.centralWidget(), finestra.area());
    EXPECT_FALSE(QPixmap(QStringLiteral(":/Back_image/Back1")).isNull());
    EXPECT_EQ(&Main::instance(), &finestra);
}

struct CasoAvviso
{
    const char *memorizzato; // nullptr: no key
    bool avviso;
    const char *dopo;
};

class AvvisoDiBackup : public FinestraPrincipale, public ::testing::WithParamInterface<CasoAvviso>
{
};

TEST_P(AvvisoDiBackup, ShownWhenMoreThanTenDaysHavePassed)
{
    const CasoAvviso caso = GetParam();
    if (caso.memorizzato)
        SharedForm::VX_ini_1().writeKey(QStringLiteral("Remind"),
                                        QStringLiteral("LastBackupWarning"),
                                        QString::fromUtf8(caso.memorizzato));
    Main finestra;
    finestra.Mostra(); // the first activation comes with the first show

    ASSERT_EQ(popup.size(), caso.avviso ? 1u : 0u);
    if (caso.avviso) {
        EXPECT_EQ(popup[0].testo, AvvisoBackup);
        EXPECT_EQ(popup[0].secondi, 10);
        EXPECT_EQ(popup[0].modo, 0);
    }
    EXPECT_EQ(ultimoAvviso(), QString::fromUtf8(caso.dopo));

    // A second activation on the same day reminds no more.
    attiva(finestra);
    EXPECT_EQ(popup.size(), caso.avviso ? 1u : 0u);
    EXPECT_EQ(ultimoAvviso(), QString::fromUtf8(caso.dopo));
}

INSTANTIATE_TEST_SUITE_P(Date, AvvisoDiBackup,
                         ::testing::Values(CasoAvviso{nullptr, false, "16/03/2004"},
                                           CasoAvviso{"", false, "16/03/2004"},
                                           CasoAvviso{"06/03/2004", false, "06/03/2004"},
                                           CasoAvviso{"05/03/2004", true, "16/03/2004"},
                                           CasoAvviso{"  05/03/2004 ", true, "16/03/2004"},
                                           CasoAvviso{"20/03/2004", false, "20/03/2004"},
                                           CasoAvviso{"non una data", true, "16/03/2004"},
                                           CasoAvviso{"31/02/2004", true, "16/03/2004"}));

TEST_F(FinestraPrincipale, ReminderDateReadsBackInTheSameCentury)
{
    // Written on one day, read back eleven days later: a date written with a
    // two-digit year would come back a hundred years off and remind at once.
    Main finestra;
    finestra.Mostra();
    EXPECT_EQ(ultimoAvviso(), "16/03/2004");
    qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2004, 3, 26), QTime(8, 0)); });
    attiva(finestra);
    EXPECT_TRUE(popup.empty());
    qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2004, 3, 27), QTime(8, 0)); });
    attiva(finestra);
    EXPECT_EQ(popup.size(), 1u);
    EXPECT_EQ(ultimoAvviso(), "27/03/2004");
}

TEST_F(FinestraPrincipale, CloseBoxEndsTheProgramWithoutWriting)
{
    Main finestra;
    finestra.Mostra();
    QFile file(m_programma.filePath("quarzel.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray prima = file.readAll();
    file.close();

    EXPECT_THROW(finestra.close(), FineProgramma);

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), prima);
    finestra.hide();
}

} // namespace
