// The main window: caption, background, toolbar, backup reminder and the end
// of the program.
#include "core/funzioni_finestre.h"
#include "core/installazione.h"
#include "core/main.h"
#include "core/sharedform.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/toolbar.h"
#include "platform/widgets/window.h"
#include "tests/support/harness.h"
#include "tests/support/perdite.h"
#include "tests/support/printers.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Thrown where the program would end, so control comes back to the test. It carries no data; its
// type alone tells EXPECT_THROW that the end was reached.
struct FineProgramma
{
};

// One call to the popup sink, with its arguments in the order received; the time is in seconds.
struct Popup
{
    QString testo;
    int secondi;
    int modo;
};

const QString AvvisoBackup =
    QStringLiteral("Quarzel! ti consiglia di effettuare una copia di sicurezza dei tuoi dati!");

// A working window that counts its loads.
class FinestraDiProva : public kit::Window
{
public:
    // Tells a window that was merely raised from one that was loaded again.
    int caricamenti = 0;

protected:
    void Form_Load() override
    {
        ImpostaForm(this);
        ++caricamenti;
    }
};

class FinestraPrincipale : public ::testing::Test
{
protected:
    // Points each process-wide dependency at something the test controls: program directory,
    // settings file, clock, popups and the end of the program.
    void SetUp() override
    {
        qz::setAppDirForTesting(m_programma.path());
        SharedForm::VX_ini_1().setFileName(m_programma.filePath("quarzel.ini"));
        // Today is 16 March 2004 unless a test changes it; the backup dates below are counted from
        // this day.
        qz::setClockForTesting([] { return qz::naiveDateTime(QDate(2004, 3, 16), QTime(10, 30)); });
        // The lambda holds the fixture's address, so TearDown must remove it before the fixture is
        // destroyed.
        SharedForm::setPopupSink([this](const QString &testo, int secondi, int modo) {
            popup.push_back({testo, secondi, modo});
        });
        qz::setEndProgramForTesting([] { throw FineProgramma(); });
    }

    void TearDown() override
    {
        // The registered functions refer to windows local to the test body, which no longer exist
        // at this point.
        for (const char *tool : {"Documenti", "Anagrafica"})
            Main::setFinestraDelTool(QString::fromLatin1(tool), {});
        FormPrecedente = nullptr;
        // A Main local to a test was destroyed when its body ended; this removes one made through
        // instance(). Deleting a null pointer does nothing. It comes before the hooks are reset,
        // so the destructor still runs under the test's settings.
        delete Main::existing();
        qz::setEndProgramForTesting({});
        SharedForm::setPopupSink({});
        qz::setClockForTesting({});
        qz::setAppDirForTesting(QString());
        harness::expectNoTopLevelWindowsLeft();
    }

    QString ultimoAvviso() const
    {
        return SharedForm::VX_ini_1().readKey(QStringLiteral("Remind"),
                                              QStringLiteral("LastBackupWarning"));
    }
    // sendEvent delivers the event before it returns, so its effect can be checked on the next
    // line and no window manager is involved.
    void attiva(Main &finestra)
    {
        QEvent attivazione(QEvent::WindowActivate);
        QApplication::sendEvent(&finestra, &attivazione);
    }

    void clicca(Main &finestra, const char *nome)
    {
        harness::clickTool(finestra.toolbar(), QString::fromUtf8(nome));
    }
    // A file that is absent or cannot be opened gives an empty array, so a before and after
    // comparison also works if nothing was ever written.
    QByteArray impostazioni() const
    {
        QFile file(m_programma.filePath("quarzel.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    // The picture, a blue gradient, covers the grey of the workspace.
    finestra.resize(800, 600);
    // Grabbing renders the widget into an image, so the check does not depend on what covers it on
    // screen.
    const QImage sfondo = finestra.area()->viewport()->grab().toImage();
    ASSERT_FALSE(sfondo.isNull());
    for (const QPoint punto : {QPoint(5, 5), sfondo.rect().center()}) {
        const QColor colore = sfondo.pixelColor(punto);
        // A grey has equal red and blue, so a lead of more than 30 cannot come from the bare
        // workspace.
        EXPECT_GT(colore.blue(), colore.red() + 30) << colore.name().toStdString();
    }
    EXPECT_EQ(&Main::instance(), &finestra);
}

// At start the documents window covers the workspace: the picture is read
// after the first frame, and then shows on screen where the window's frame
// leaves the workspace visible (its rounded corners), as a full repaint draws it.
TEST_F(FinestraPrincipale, ThePictureBehindAWorkingWindowReachesTheScreenOnceRead)
{
    Main finestra;
    FinestraDiProva documenti;
    // The function returns a pointer to a local window; the test, not Main, owns it.
    Main::setFinestraDelTool("Documenti", [&] { return &documenti; });
    finestra.resize(800, 600);
    finestra.Mostra();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    ASSERT_TRUE(documenti.subWindow()->isMaximized());
    // Reads what is really on the screen, whereas the next lambda makes the window paint itself
    // afresh. Equal images mean that no area still shows old contents. Both are converted to one
    // format, so that only the colours are compared.
    const auto sulloSchermo = [&] {
        return finestra.screen()
            ->grabWindow(finestra.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto ridisegnata = [&] {
        return finestra.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // The frame's top left corner, rounded: the picture's blue, not the workspace's grey.
    const QPoint angolo = documenti.subWindow()->mapTo(&finestra, QPoint(0, 0));
    const auto mostraLaFoto = [&](const QImage &immagine) {
        const QColor colore = immagine.pixelColor(angolo);
        return colore.blue() > colore.red() + 30;
    };
    QImage schermo;
    // Each round takes a new picture as part of the condition, so after the loop schermo holds the
    // last one. With 100 waits of 20 ms it gives up after about two seconds.
    for (int attesa = 0; attesa < 100 && !mostraLaFoto(schermo = sulloSchermo()); ++attesa)
        QTest::qWait(20);
    EXPECT_TRUE(mostraLaFoto(schermo)) << schermo.pixelColor(angolo).name().toStdString();
    EXPECT_EQ(schermo, ridisegnata());

    // Closed, the window leaves the whole picture to see.
    documenti.Unload();
    QTest::qWait(50);
    const QImage area = finestra.area()->viewport()->grab().toImage();
    const QColor centro = area.pixelColor(area.rect().center());
    EXPECT_GT(centro.blue(), centro.red() + 30) << centro.name().toStdString();
}

TEST_F(FinestraPrincipale, ToolbarHoldsItsSixToolsInOrder)
{
    Main finestra;
    auto *barra = finestra.findChild<kit::Toolbar *>(QStringLiteral("ActiveBar21"));
    ASSERT_NE(barra, nullptr);
    EXPECT_EQ(barra->bands(), QStringList{QStringLiteral("Menu")});
    QStringList nomi, didascalie;
    for (const kit::Tool *tool : barra->tools()) {
        nomi << tool->name();
        didascalie << tool->caption();
        EXPECT_EQ(tool->band(), "Menu");
        EXPECT_EQ(tool->kind(), kit::Tool::Kind::Button);
        EXPECT_TRUE(tool->hasIcon()) << tool->name().toStdString();
    }
    // Name and caption differ for one tool: "Fatturato IVA" is shown as "IVA e Fatturato". Clicks
    // go by name, so a new caption does not disturb them.
    EXPECT_EQ(nomi, (QStringList{"Documenti", "Scadenzario", "Fatturato IVA", "Anagrafica",
                                 "Configurazione", "Uscita"}));
    EXPECT_EQ(didascalie, (QStringList{"Documenti", "Scadenzario", "IVA e Fatturato", "Anagrafica",
                                       "Configurazione", "Uscita"}));
}

TEST_F(FinestraPrincipale, DocumentsOpenAtLoadAndTheirToolOnlyRaisesThem)
{
    Main finestra; // before the working windows, which live inside it
    // Locals are destroyed in reverse order, so these windows go before the Main that contains
    // them.
    FinestraDiProva documenti, anagrafica;
    Main::setFinestraDelTool("Documenti", [&] { return &documenti; });
    Main::setFinestraDelTool("Anagrafica", [&] { return &anagrafica; });
    finestra.Mostra();
    // No tool has been clicked yet: showing the main window is enough to open the documents.
    ASSERT_TRUE(documenti.isLoaded());
    ASSERT_NE(documenti.subWindow(), nullptr);
    EXPECT_EQ(documenti.subWindow()->mdiArea(), finestra.area());

    clicca(finestra, "Documenti");
    // Still one load: the click found the window open and brought it to the front.
    EXPECT_EQ(documenti.caricamenti, 1);
    EXPECT_EQ(finestra.area()->activeSubWindow(), documenti.subWindow());

    clicca(finestra, "Anagrafica");
    EXPECT_TRUE(anagrafica.isLoaded());
    // Opening one working window unloads the other, which is why going back to the documents below
    // counts as a second load.
    EXPECT_FALSE(documenti.isLoaded());

    clicca(finestra, "Documenti");
    EXPECT_EQ(documenti.caricamenti, 2);
    EXPECT_FALSE(anagrafica.isLoaded());
    documenti.Unload();
}

TEST_F(FinestraPrincipale, ToolsWithoutTheirWindowDoNothing)
{
    Main finestra;
    finestra.Mostra();
    // "Uscita" is left out because it ends the program, which here means an exception.
    for (const char *nome :
         {"Documenti", "Scadenzario", "Fatturato IVA", "Anagrafica", "Configurazione"})
        clicca(finestra, nome);
    EXPECT_TRUE(finestra.isVisible());
    EXPECT_TRUE(finestra.area()->subWindowList().isEmpty());
}

TEST_F(FinestraPrincipale, UscitaEndsTheProgramWithoutWriting)
{
    Main finestra;
    FinestraDiProva documenti;
    Main::setFinestraDelTool("Documenti", [&] { return &documenti; });
    finestra.Mostra();
    // Taken after the show, because the first activation may itself write the backup date.
    const QByteArray prima = impostazioni();

    {
        // The inner braces limit this object to the call that throws.
        const FuoriDalControlloPerdite finePerEccezione{};
        EXPECT_THROW(clicca(finestra, "Uscita"), FineProgramma);
    }

    EXPECT_EQ(impostazioni(), prima);
    EXPECT_TRUE(documenti.isLoaded()); // no closing handler ran
    documenti.Unload();
}

struct CasoAvviso
{
    const char *nome;        // of the case, in the test's name
    // Absent and empty are separate cases: a null pointer writes no key, an empty string writes a
    // key without a value.
    const char *memorizzato; // nullptr: no key
    bool avviso;
    // Expected in the settings after the first activation and again after the second.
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

    // Checked with ASSERT because popup[0] is read next.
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

// From 16 March, 6 March is 10 days back and stays quiet with its date kept; 5 March is 11 days
// back, so the reminder shows and today's date replaces it. A missing or empty value only stores
// today. Text that is no valid date, 31 February included, counts as due. A future date neither
// reminds nor changes.
INSTANTIATE_TEST_SUITE_P(
    Date, AvvisoDiBackup,
    ::testing::Values(CasoAvviso{"SenzaChiave", nullptr, false, "16/03/2004"},
                      CasoAvviso{"Vuota", "", false, "16/03/2004"},
                      CasoAvviso{"DieciGiorniFa", "06/03/2004", false, "06/03/2004"},
                      CasoAvviso{"UndiciGiorniFa", "05/03/2004", true, "16/03/2004"},
                      CasoAvviso{"UndiciGiorniFaTraSpazi", "  05/03/2004 ", true, "16/03/2004"},
                      CasoAvviso{"NelFuturo", "20/03/2004", false, "20/03/2004"},
                      CasoAvviso{"NonUnaData", "non una data", true, "16/03/2004"},
                      CasoAvviso{"DataInesistente", "31/02/2004", true, "16/03/2004"}),
    [](const auto &caso) { return std::string(caso.param.nome); });

TEST_F(FinestraPrincipale, ReminderComesOnceWhenTheSettingsFileIsReadOnly)
{
    // The old date cannot be replaced: the show and every later activation
    // find the reminder due, and only the first may show it.
    SharedForm::VX_ini_1().writeKey(QStringLiteral("Remind"), QStringLiteral("LastBackupWarning"),
                                    QStringLiteral("05/03/2004"));
    // Has to follow the write above, or the old date could not be stored.
    QFile::setPermissions(m_programma.filePath("quarzel.ini"), QFileDevice::ReadOwner);
    Main finestra;
    finestra.Mostra();
    attiva(finestra);
    attiva(finestra);
    EXPECT_EQ(popup.size(), 1u);
    // Confirms that the date really could not be replaced. Otherwise a single popup would prove no
    // more than the ordinary case does.
    EXPECT_EQ(ultimoAvviso(), "05/03/2004");
}

TEST_F(FinestraPrincipale, ReminderDateReadsBackInTheSameCentury)
{
    // Written on one day, read back eleven days later: a date written with a
    // two-digit year would come back a hundred years off and remind at once.
    Main finestra;
    finestra.Mostra();
    EXPECT_EQ(ultimoAvviso(), "16/03/2004");
    // Ten days after the stored date, and 8:00 is already past the full tenth day, yet nothing is
    // due: whole days count, not hours. The 27th makes eleven and brings the reminder.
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
    FinestraDiProva documenti;
    Main::setFinestraDelTool("Documenti", [&] { return &documenti; });
    finestra.Mostra();
    const QByteArray prima = impostazioni();

    {
        const FuoriDalControlloPerdite finePerEccezione{};
        // close() handles the close event before returning, so the exception comes straight out of
        // this call.
        EXPECT_THROW(finestra.close(), FineProgramma);
    }

    EXPECT_EQ(impostazioni(), prima);
    EXPECT_TRUE(documenti.isLoaded());
    documenti.Unload();
    // The exception cut the closing short, so the window is hidden by hand before it is destroyed.
    finestra.hide();
}

} // namespace
