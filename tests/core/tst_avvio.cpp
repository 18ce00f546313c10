// Start-up: the start counter and its first-start defaults, the data source
// through unixODBC, the missing-data-source path and the splash window.
#include "core/apridatabase.h"
#include "core/creadsn_dialog.h"
#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/main.h"
#include "core/sharedform.h"
#include "core/splash.h"
#include "core/upgradedb.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/splashwidget.h"
#include "tests/support/harness.h"
#include "tests/support/perdite.h"
#include "tests/support/printers.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <odbcinst.h>

#include <gtest/gtest.h>

namespace {

// Thrown where the program would end, so that control returns to the test. It carries no data:
// EXPECT_THROW looks at the type alone.
struct FineProgramma
{
};

// The drivers come from a copy of the system's list. unixODBC finds that folder
// once per process, so it stays for the whole run.
const QTemporaryDir &cartellaDriver()
{
    static const QTemporaryDir cartella;
    // A static so that the copy is made once, at the first call. It is declared after the folder
    // because it needs the folder's path.
    static const bool copiato =
        QFile::copy(QStringLiteral("/etc/odbcinst.ini"), cartella.filePath("odbcinst.ini"));
    Q_UNUSED(copiato);
    return cartella;
}

// A unixODBC configuration of its own: user data sources in a file of the test.
// unixODBC keeps what it has read in a cache that only a write empties, so the
// constructor writes once.
class OdbcIsolato
{
public:
    OdbcIsolato()
    {
        // Both variables are set before the first unixODBC call below, so that its reads and
        // writes go to the test's folders and not to the user's configuration.
        qputenv("ODBCSYSINI", QFile::encodeName(cartellaDriver().path()));
        qputenv("ODBCINI", QFile::encodeName(iniPath()));
        // User mode sends the write to the file named by ODBCINI. The usual mode, user and system
        // together, is put back afterwards for the lookups of the program.
        SQLSetConfigMode(ODBC_USER_DSN);
        // What is written does not matter, the act of writing empties the cache. The "Prova"
        // section stays in the file, so tests compare contents before and after and do not expect
        // an empty file.
        SQLWritePrivateProfileString("Prova", "Pulizia", "1", "odbc.ini");
        SQLSetConfigMode(ODBC_BOTH_DSN);
    }
    QString iniPath() const { return m_dir.filePath("odbc.ini"); }
    // Asks unixODBC, and so sees a key as a program using the data source would; contenuto reads
    // the raw bytes instead, to prove that nothing at all was written.
    QString chiave(const char *dsn, const char *key) const
    {
        char buffer[4096] = {};
        SQLGetPrivateProfileString(dsn, key, "", buffer, int(sizeof buffer), "odbc.ini");
        return QString::fromLocal8Bit(buffer);
    }
    QByteArray contenuto() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// Compared as a whole with the message shown, so the lone "\r" between the lines counts as well.
const QString AvvisoDSN =
    QStringLiteral("Connessione ODBC non trovata!\r"
                   "Creare la connessione ODBC manualmente, nella prossima finestra:\r"
                   "1° Fare click su Seleziona\r"
                   "2° Selezionare il database (mdb)\r"
                   "3° Fare click su OK\r"
                   "4° Riavviare il software\r"
                   "Se il problema persiste contattare il rivenditore!");

const QString DescrizioneDSN = QStringLiteral("Connessione per il software Quarzel");

// Takes no seconds, as the stamps checked here stop at the minute: alle(2004, 3, 5, 9, 7) is read
// back as "05/03/2004 09.07".
QDateTime alle(int y, int m, int d, int h, int min)
{
    return qz::naiveDateTime(QDate(y, m, d), QTime(h, min));
}

// Runs the real start-up with its surroundings swapped: program folder, clock, error outputs,
// program end and setup dialog are hooks of the test. The hooks are global, so TearDown has to
// undo what SetUp installs.
class Avvio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings file and the Export folder are looked for under this folder, so it is set
        // before anything that could read them.
        qz::setAppDirForTesting(m_programma.path());
        orologio = alle(2004, 3, 5, 9, 7);
        // Reads the member at each call, so a test moves the time by assigning orologio.
        qz::setClockForTesting([this] { return orologio; });
        setErrorReportSink([this](const QString &testo) { segnalazioni << testo; });
        setCriticalBoxSink([this](const QString &, const QString &testo) { critici << testo; });
        qz::setEndProgramForTesting([] { throw FineProgramma(); });
        InstallaFinestraImpostazioneDSN();
        // Counts the dialogs and lets the test answer through rispondi. With no answer set, the
        // dialog counts as cancelled.
        setEsecuzioneImpostazioneDSNForTesting([this](ImpostazioneDSN &dialogo) {
            ++dialoghi;
            return rispondi ? rispondi(dialogo) : int(QDialog::Rejected);
        });
    }

    void TearDown() override
    {
        // The main window goes before the connection it may be using. Without a main window the
        // pointer is null, and deleting null does nothing.
        delete Main::existing();
        Connessione.close();
        // The hooks hold a pointer to this fixture, which is destroyed after TearDown; one left in
        // place would be called on a dead object.
        setEsecuzioneImpostazioneDSNForTesting({});
        qz::setEndProgramForTesting({});
        setCriticalBoxSink({});
        setErrorReportSink({});
        qz::setClockForTesting({});
        qz::setAppDirForTesting(QString());
        db::setDsnResolver({});
        // Comes last, when the main window is gone, so that a window still open is one the test
        // left behind.
        harness::expectNoTopLevelWindowsLeft();
    }

    QString leggi(const QString &sezione, const QString &chiave)
    {
        return SharedForm::VX_ini_1().readKey(sezione, chiave);
    }
    // Writes through an IniFile of its own with the path given here, so a test can prepare
    // settings before ApriDatabase has run.
    void scrivi(const QString &sezione, const QString &chiave, const QString &valore)
    {
        ini::IniFile f;
        f.setFileName(fileImpostazioni());
        f.writeKey(sezione, chiave, valore);
    }
    QString fileImpostazioni() const { return m_programma.filePath("quarzel.ini"); }

    // The delivered database behind the data source "Quarzel" of unixODBC.
    void registraDatabase(const testdb::DeliveredDb &database)
    {
        // With an empty resolver the name is looked up through unixODBC, where the next line
        // registers it.
        db::setDsnResolver({});
        RegistraDSNUtente(QStringLiteral("Quarzel"), DescrizioneDSN, database.path());
    }

    // Fires the splash control's start event as its timer would.
    void avvia(Splash &splash)
    {
        auto *controllo = splash.findChild<kit::SplashWidget *>(QStringLiteral("VX_Splash_1"));
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_NE(controllo, nullptr);
        // Start-up has finished when this returns, so its results can be checked at once; where
        // the program would end, FineProgramma comes out through this call.
        emit controllo->Avvio();
    }

    QTemporaryDir m_programma;
    // Built with the fixture, before SetUp and anew for each test, so no test sees a data source
    // registered by another.
    OdbcIsolato odbc;
    harness::ScriptedSeam seam;
    QDateTime orologio;
    QStringList segnalazioni;
    QStringList critici;
    int dialoghi = 0;
    std::function<int(ImpostazioneDSN &)> rispondi;
};

TEST_F(Avvio, FirstStartWritesCounterDefaultsAndStamps)
{
    testdb::DeliveredDb database;
    registraDatabase(database);
    QDir(m_programma.path()).mkpath(QStringLiteral("Export")); // already there: no message

    ApriDatabase();

    EXPECT_EQ(NomeDSN, QStringLiteral("Quarzel"));
    EXPECT_EQ(StringaConnessione, QStringLiteral("DSN=Quarzel;pwd=Kp4mVeq;"));
    ASSERT_TRUE(Connessione.isOpen());
    EXPECT_EQ(Connessione.databasePath(), QFileInfo(database.path()).absoluteFilePath());
    EXPECT_EQ(SharedForm::VX_ini_1().fileName(), fileImpostazioni());
    EXPECT_TRUE(QFileInfo(m_programma.filePath("Export")).isDir());

    // No settings file exists before the call, so the missing counter becomes 1 and the
    // first-start defaults are written.
    EXPECT_EQ(leggi("SetUp", "OpenTimes"), "1");
    EXPECT_EQ(leggi("SetUp", "DInst"), "05/03/2004 09.07");
    EXPECT_EQ(leggi("SetUp", "LastOpenDate"), "05/03/2004 09.07");
    EXPECT_EQ(leggi("Stampa", "DocumentoDefault"), ",Fattura");
    EXPECT_EQ(leggi("Stampa", "margineSx"), "500");
    EXPECT_EQ(leggi("Stampa", "margineInf"), "1000");
    EXPECT_EQ(leggi("SetUp", "IVA"), "22");
    EXPECT_TRUE(leggi("Report_Path", "DocumentoDefault").endsWith("FATTURA_modello_default.rpx"));
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_TRUE(segnalazioni.isEmpty());

    // The second start only counts and stamps.
    orologio = alle(2004, 3, 6, 17, 45);
    ApriDatabase();
    EXPECT_EQ(leggi("SetUp", "OpenTimes"), "2");
    EXPECT_EQ(leggi("SetUp", "DInst"), "05/03/2004 09.07");
    EXPECT_EQ(leggi("SetUp", "LastOpenDate"), "06/03/2004 17.45");
    // Still a single entry: writing the defaults again would add to it and give
    // ",Fattura,Fattura".
    EXPECT_EQ(leggi("Stampa", "DocumentoDefault"), ",Fattura");
}

TEST_F(Avvio, LeftoversOfCutWritesGoAndASettingsFolderIsSaidOnce)
{
    // Temporary files of writes cut off by a kill go; the user's own copies
    // stay, and so do names that earlier releases gave their temporary files,
    // which cannot be told from a user's.
    const QStringList avanzi{"quarzel.ini.~qztmp~Ab3xYz", "quarzel.ini.~qztmp~q7w2kp"};
    // Near misses, each off by one trait: no "~qztmp~" marker, five characters after it instead of
    // six, something following the six, or another file's name in front.
    const QStringList restano{"quarzel.ini.backup",       "quarzel.ini.Backup",
                              "quarzel.ini.bak123",       "quarzel.ini.Ab3xYz",
                              "quarzel.ini.~qztmp~Ab3xY", "quarzel.ini.~qztmp~Ab3xYz.bak",
                              "altro.ini.~qztmp~Ab3xYz"};
    for (const QString &nome : avanzi + restano) {
        QFile f(m_programma.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Text that stops in the middle of a key, as a cut write would leave it.
        f.write("[SetUp]\nOpen");
    }
    ApriDatabase();
    for (const QString &nome : avanzi)
        EXPECT_FALSE(QFile::exists(m_programma.filePath(nome))) << nome.toStdString();
    for (const QString &nome : restano)
        EXPECT_TRUE(QFile::exists(m_programma.filePath(nome))) << nome.toStdString();
    // A count of 1 shows that none of the leftovers was read as the settings.
    EXPECT_EQ(leggi("SetUp", "OpenTimes"), "1");
    EXPECT_TRUE(critici.isEmpty());

    // A folder where the settings file belongs: one message, not one per write.
    ASSERT_TRUE(QFile::remove(fileImpostazioni()));
    ASSERT_TRUE(QDir(m_programma.path()).mkdir("quarzel.ini"));
    ApriDatabase();
    // One start makes several writes, the counter and the stamps among them, so a single message
    // shows that the repeats are held back. The size is asserted first because the next line reads
    // element 0.
    ASSERT_EQ(critici.size(), 1);
    EXPECT_TRUE(critici[0].contains("quarzel.ini è una cartella")) << critici[0].toStdString();
    EXPECT_TRUE(segnalazioni.isEmpty());
}

struct CasoContatore
{
    // Has to be unique and made of letters, digits or underscores, as googletest requires of a
    // test name.
    const char *nome; // of the case, in the test's name
    const char *memorizzato;
    const char *atteso;
    bool primoAvvio; // the defaults are written (once more) and DInst stamped
};

// Adds the parameter to the Avvio fixture, whose SetUp and TearDown still run around each case.
class ContatoreAvvii : public Avvio, public ::testing::WithParamInterface<CasoContatore>
{
};

TEST_P(ContatoreAvvii, CountsAsAStartOfItsOwn)
{
    const CasoContatore caso = GetParam();
    scrivi("SetUp", "OpenTimes", QString::fromUtf8(caso.memorizzato));
    // An old date and an existing default are put in first, so that a first start shows twice:
    // DInst is stamped anew and the list grows from ",Fattura" to ",Fattura,Fattura".
    scrivi("SetUp", "DInst", "01/01/2000 08.00");
    scrivi("Stampa", "DocumentoDefault", ",Fattura");

    ApriDatabase(); // no data source: the counting does not depend on it

    EXPECT_EQ(leggi("SetUp", "OpenTimes"), QString::fromUtf8(caso.atteso));
    EXPECT_EQ(leggi("SetUp", "DInst"), caso.primoAvvio ? "05/03/2004 09.07" : "01/01/2000 08.00");
    EXPECT_EQ(leggi("Stampa", "DocumentoDefault"),
              caso.primoAvvio ? ",Fattura,Fattura" : ",Fattura");
    EXPECT_EQ(leggi("SetUp", "LastOpenDate"), "05/03/2004 09.07");
}

// The counter keeps to the signed 16-bit range. "40000" lies beyond 32767 and counts as no number,
// so it starts over at 1; 32766 goes up to 32767 and stays there instead of overflowing. "-5" is a
// valid count that becomes -4 without the defaults, while zero is a first start.
INSTANTIATE_TEST_SUITE_P(Valori, ContatoreAvvii,
                         ::testing::Values(CasoContatore{"Assente", "", "1", true},
                                           CasoContatore{"NonUnNumero", "abc", "1", true},
                                           CasoContatore{"OltreIlMassimo", "40000", "1", true},
                                           CasoContatore{"Zero", "0", "1", true},
                                           CasoContatore{"Uno", "1", "2", false},
                                           CasoContatore{"SottoIlMassimo", "32766", "32767", false},
                                           CasoContatore{"AlMassimo", "32767", "32767", false},
                                           CasoContatore{"Negativo", "-5", "-4", false}),
                         [](const auto &caso) { return std::string(caso.param.nome); });

TEST_F(Avvio, SplashShowsTitleSubtitleAndVersion)
{
    Splash splash;
    const auto *controllo = splash.findChild<kit::SplashWidget *>(QStringLiteral("VX_Splash_1"));
    ASSERT_NE(controllo, nullptr);
    EXPECT_EQ(splash.windowTitle(), "Quarzel!");
    EXPECT_EQ(controllo->productName(), "Quarzel!");
    EXPECT_EQ(controllo->subtitle(), "Gestione dei documenti");
    EXPECT_EQ(controllo->versionText(), "4.3.31");
    // Building the splash already starts the control. Its event comes from the event loop, which
    // this test does not run, so no start-up follows.
    EXPECT_TRUE(controllo->isStarted());
}

TEST_F(Avvio, StartEventOpensTheDatabaseUpgradesItAndShowsTheMainWindow)
{
    testdb::DeliveredDb database;
    registraDatabase(database);
    Splash splash;
    splash.show();

    avvia(splash);

    ASSERT_NE(Main::existing(), nullptr);
    EXPECT_TRUE(Main::existing()->isVisible());
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(exist_VistaPrestazioni());
    EXPECT_EQ(leggi("SetUp", "OpenTimes"), "1");
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_TRUE(segnalazioni.isEmpty()) << segnalazioni.join("\n").toStdString();
    EXPECT_EQ(dialoghi, 0);
}

// A settings file that cannot be written holds nothing up and says nothing:
// the main window opens, the file stays as it was.
TEST_F(Avvio, SettingsThatCannotBeWrittenStopNoStart)
{
    testdb::DeliveredDb database;
    registraDatabase(database);
    // Written before the failure is switched on below, so that there is a file whose bytes can be
    // compared.
    scrivi("SetUp", "OpenTimes", "4");
    // Called on the spot, so the file is closed again before start-up runs.
    const QByteArray prima = [this] {
        QFile f(fileImpostazioni());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Writes fail for as long as this object lives, here to the end of the test.
    const harness::SettingsWritesFail pieno;
    Splash splash;
    splash.show();

    avvia(splash);

    ASSERT_NE(Main::existing(), nullptr);
    EXPECT_TRUE(Main::existing()->isVisible());
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_TRUE(segnalazioni.isEmpty()) << segnalazioni.join("\n").toStdString();
    EXPECT_TRUE(critici.isEmpty());
    QFile f(fileImpostazioni());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Equal bytes mean that the counter still reads 4 and that no half-written file took its
    // place.
    EXPECT_EQ(f.readAll(), prima);
}

TEST_F(Avvio, DatabaseWithoutContactsTableStillReachesTheMainWindow)
{
    testdb::DeliveredDb database;
    // The file stays a readable database with one table less. That no message and no dialog appear
    // tells this case from the unusable sources tested below.
    database.exec(QStringLiteral("DROP TABLE [Elenco Contatti];"));
    registraDatabase(database);
    Splash splash;

    avvia(splash);

    ASSERT_NE(Main::existing(), nullptr);
    EXPECT_TRUE(Main::existing()->isVisible());
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(dialoghi, 0);
}

TEST_F(Avvio, SplashControlRaisesStartOnceFromTheEventLoop)
{
    kit::SplashWidget controllo;
    QSignalSpy avvii(&controllo, &kit::SplashWidget::Avvio);
    controllo.Start();
    EXPECT_EQ(avvii.count(), 0); // never from inside Start()
    // Ten times the delay leaves room for a slow machine; wait returns at the first signal, so a
    // passing run does not take that long.
    ASSERT_TRUE(avvii.wait(10 * kit::SplashWidget::startDelayMs));
    QTest::qWait(kit::SplashWidget::startDelayMs / 4);
    EXPECT_EQ(avvii.count(), 1);
}

TEST_F(Avvio, EscapeOnTheSplashEndsTheProgram)
{
    Splash splash;
    splash.show();
    auto *controllo = splash.findChild<kit::SplashWidget *>(QStringLiteral("VX_Splash_1"));
    {
        const FuoriDalControlloPerdite finePerEccezione{};
        EXPECT_THROW(QTest::keyClick(controllo, Qt::Key_Escape), FineProgramma);
    }
    EXPECT_EQ(Main::existing(), nullptr);
    EXPECT_FALSE(QFile::exists(fileImpostazioni())); // start-up never ran
    splash.hide();
}

// A data source that cannot be used, set up by each case in the program's folder.
enum class Guasto { Assente, FileMancante, NonDatabase };

class DSNInutilizzabile : public Avvio, public ::testing::WithParamInterface<Guasto>
{
protected:
    // A helper returning void, as ASSERT_TRUE requires. It has to run before the start event,
    // which looks the data source up.
    void prepara()
    {
        switch (GetParam()) {
        case Guasto::Assente:
            // Nothing is registered, so the name "Quarzel" is unknown to unixODBC.
            break;
        case Guasto::FileMancante:
            // The registration is complete but the file it names is not created, so the name
            // resolves and opening has to fail.
            RegistraDSNUtente("Quarzel", DescrizioneDSN, m_programma.filePath("sparito.db"));
            break;
        case Guasto::NonDatabase: {
            QFile testo(m_programma.filePath("appunti.db"));
            ASSERT_TRUE(testo.open(QIODevice::WriteOnly));
            testo.write("questo non è un database\n");
            // Closed so that the text is on disk when the database layer opens the file.
            testo.close();
            RegistraDSNUtente("Quarzel", DescrizioneDSN, testo.fileName());
            break;
        }
        }
    }
};

TEST_P(DSNInutilizzabile, NoticeThenSetupDialogThenTheEnd)
{
    prepara();
    // Taken after prepara, which may register a source itself, so that a later difference can come
    // only from the start-up.
    const QByteArray prima = odbc.contenuto();
    Splash splash;

    EXPECT_THROW(avvia(splash), FineProgramma);

    // Asserted before element 0 is read. Of the notice and the dialog exactly one each is
    // expected, then FineProgramma ends the run.
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].title, "Richiesta locazione database");
    EXPECT_EQ(seam.messages[0].text, AvvisoDSN);
    EXPECT_EQ(seam.messages[0].icon, kit::Icon::Question);
    EXPECT_EQ(seam.messages[0].buttons, kit::Buttons::Ok);
    EXPECT_EQ(dialoghi, 1);
    EXPECT_EQ(odbc.contenuto(), prima); // cancelled: nothing written
    EXPECT_EQ(Main::existing(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Guasti, DSNInutilizzabile,
                         ::testing::Values(Guasto::Assente, Guasto::FileMancante,
                                           Guasto::NonDatabase),
                         [](const auto &caso) {
                             // The branches return std::string so that the lambda has one deduced
                             // return type; bare literals would not match the last return.
                             switch (caso.param) {
                             case Guasto::Assente:
                                 return std::string("Assente");
                             case Guasto::FileMancante:
                                 return std::string("FileMancante");
                             case Guasto::NonDatabase:
                                 return std::string("NonDatabase");
                             }
                             return std::string();
                         });

TEST_F(Avvio, SetupDialogRegistersTheChosenFileAndTheProgramEnds)
{
    testdb::DeliveredDb scelto;
    db::setDsnResolver({});
    // Sets the answer of the file chooser in advance; the click on "Seleziona" below picks it up.
    seam.chooseFile(scelto.path());
    bool okPrimaDellaScelta = true;
    // Runs in place of the dialog's own loop and plays the user: choose a file, press OK, hand
    // back the result.
    rispondi = [&](ImpostazioneDSN &dialogo) {
        dialogo.show();
        auto *ok = dialogo.findChild<QPushButton *>(QStringLiteral("OK"));
        // Noted before a file is chosen and checked after start-up has ended: OK has to be
        // disabled until there is a path.
        okPrimaDellaScelta = ok->isEnabled();
        QTest::mouseClick(dialogo.findChild<QPushButton *>(QStringLiteral("Seleziona")),
                          Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton);
        return dialogo.result();
    };
    Splash splash;

    // The program ends after a successful setup too, in line with the notice, which asks the user
    // to start it again.
    EXPECT_THROW(avvia(splash), FineProgramma);

    EXPECT_FALSE(okPrimaDellaScelta);
    ASSERT_EQ(seam.files.size(), 1u);
    EXPECT_EQ(seam.files[0].directory, m_programma.path());
    // Looked up again through the registration, not taken from the dialog, so it proves what was
    // stored.
    EXPECT_EQ(PercorsoDatabaseDSN("Quarzel"), QFileInfo(scelto.path()).absoluteFilePath());
    EXPECT_EQ(odbc.chiave("Quarzel", "Driver"), QStringLiteral("SQLite3"));
    EXPECT_EQ(odbc.chiave("Quarzel", "Description"), DescrizioneDSN);
    EXPECT_TRUE(odbc.contenuto().contains("[Quarzel]")); // a user data source
    EXPECT_TRUE(critici.isEmpty());
    EXPECT_EQ(Main::existing(), nullptr);
}

TEST_F(Avvio, PathWithLineBreakIsRefused)
{
    // A line break in an ini value would start a new line: the first path would add "Driver=Altro"
    // as a key of its own. A zero character ends a C string, so the third path would be cut to
    // "/tmp/a.db".
    const QString cattivi[] = {
        QStringLiteral("/tmp/a.db\nDriver=Altro"),
        QStringLiteral("/tmp/a.db\rTrace=Yes"),
        QStringLiteral("/tmp/a.db") + QChar(0) + QStringLiteral("x"),
    };
    for (const QString &percorso : cattivi) {
        // Emptied for each path, so that the count of 1 below belongs to this path alone.
        critici.clear();
        seam.chooseFile(percorso);
        rispondi = [&](ImpostazioneDSN &dialogo) {
            QTest::mouseClick(dialogo.findChild<QPushButton *>(QStringLiteral("Seleziona")),
                              Qt::LeftButton);
            // Accepts directly instead of clicking OK, which does nothing while the button is
            // disabled; the refusal has to hold on this way as well.
            dialogo.accept();
            return dialogo.result();
        };
        const QByteArray prima = odbc.contenuto();
        Splash splash;
        EXPECT_THROW(avvia(splash), FineProgramma);
        EXPECT_EQ(critici.size(), 1) << percorso.toStdString();
        EXPECT_EQ(odbc.contenuto(), prima);
        // An unchanged file and a name that still leads to no database show together that nothing
        // of the path was registered.
        EXPECT_FALSE(PercorsoDatabaseDSN("Quarzel").has_value());
    }
}

} // namespace
