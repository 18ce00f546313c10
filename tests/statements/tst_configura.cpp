// The settings window, driven as a user drives it: the boxes and lists it
// fills from the settings file, what it writes back when it closes, "Default",
// the layout file chooser and the layout preview.
#include "statements/configura.h"

#include "core/funzioni.h"
#include "core/funzioni_finestre.h"
#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "documents/stampadocumento.h"
#include "platform/base/apppaths.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/tabcontrol.h"
#include "tests/support/harness.h"
#include "tests/support/reportwindows.h"
#include "tests/support/windowtest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The macro has to expand to a plain string literal, since QStringLiteral builds the string at
// compile time. SetUp copies the layouts from here, so the tests work on copies.
const QString Layouts = QStringLiteral(QUARZEL_LAYOUT_DIR);

// Another working window: opening it unloads the settings window.
class AltraFinestra : public kit::Window
{
protected:
    void Form_Load() override { ImpostaForm(this); }
};

// A test stores its settings first, with scriviIni or the Scrivi functions, and only then calls
// apri(), because the window reads them while it loads. chiudi() makes the window save, and ini()
// then reads the stored text back.
class FinestraConfigura : public harness::WindowTest
{
protected:
    // A new fixture object is made for each test, so each one starts with its own empty folder,
    // removed together with the fixture.
    QTemporaryDir programma;
    // Null until apri(). Closing only unloads the form: the tests go on using this pointer after
    // chiudi(), to check isLoaded() and to call Show() again.
    Configura *finestra = nullptr;

    void SetUp() override
    {
        // The base comes first: the insert below already needs its database.
        WindowTest::SetUp();
        // A catalog that has types: an empty one lists an empty type first.
        db.exec("INSERT INTO [Elenco Documenti] (TipoDocumento) VALUES ('Fattura'), ('DDT')");
        // This must run before a test touches the settings, so that the keys it writes land in the
        // temporary folder.
        useProgramDir(programma.path(), "Quarzel.ini");
        // The tests on "Default" and on the preview expect these files in the Report folder under
        // the program folder.
        harness::copyDeliveredLayouts(Layouts, programma.path());
    }

    // Previews are closed while the base fixture is still up, and the reports are checked last, so
    // that an entry added while closing also fails the test.
    void TearDown() override
    {
        harness::closePreviews();
        WindowTest::TearDown();
        EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    }

    // Gives the stored text unparsed, so a test can tell how a value was written and not just what
    // it amounts to. Comparing with QString() accepts a null and an empty string alike.
    QString ini(const QString &sezione, const QString &chiave) const
    {
        return SharedForm::VX_ini_1().readKey(sezione, chiave);
    }
    void scriviIni(const QString &sezione, const QString &chiave, const QString &valore)
    {
        SharedForm::VX_ini_1().writeKey(sezione, chiave, valore);
    }

    void apri()
    {
        // One host serves the whole test; a second call would reuse it.
        if (!host)
            host = std::make_unique<harness::MdiHost>();
        finestra = new Configura;
        harness::openWindow(finestra);
        // A widget gets keyboard focus only inside the active window, and the typing helpers
        // depend on that focus.
        QApplication::setActiveWindow(host.get());
    }
    // Closes through the subwindow, as a user would, so the saving under test is the one triggered
    // by a real close and not by a direct Unload().
    void chiudi() { finestra->subWindow()->close(); }

    // The click selects the whole text, so typing replaces it.
    void scrivi(QLineEdit *box, const QString &testo)
    {
        harness::clickOn(box);
        // Needed when testo is empty: typing nothing would leave the selected text in place,
        // whereas this key removes it, so scrivi(box, "") really empties the box.
        harness::pressKey(box, Qt::Key_Backspace);
        harness::typeText(box, testo);
    }
    // Returns void because ASSERT_EQ needs it. A failed assertion leaves only this helper, and the
    // calling test carries on.
    void clicca(QListWidget *elenco, const QString &tipo)
    {
        const QList<QListWidgetItem *> trovati = elenco->findItems(tipo, Qt::MatchExactly);
        ASSERT_EQ(trovati.size(), 1) << tipo.toStdString();
        // visualItemRect is relative to the viewport, so for a row scrolled out of sight the click
        // would fall outside it and choose nothing.
        elenco->scrollToItem(trovati.front());
        // A plain click with no modifier key. The tests click several rows in turn and expect all
        // of them to stay selected, so the lists must allow multiple selection by simple clicks.
        QTest::mouseClick(elenco->viewport(), Qt::LeftButton, {},
                          elenco->visualItemRect(trovati.front()).center());
    }
    // Walks the rows instead of asking for the selected items, so the names come back in list
    // order and can be compared directly, whatever the order of the clicks.
    static QStringList selezionati(QListWidget *elenco)
    {
        QStringList nomi;
        for (int i = 0; i < elenco->count(); ++i)
            if (elenco->item(i)->isSelected())
                nomi << elenco->item(i)->text();
        return nomi;
    }
};

TEST_F(FinestraConfigura, LoadShowsTheSettings)
{
    scriviIni("Report_Path", "DocumentoDefault", "/percorso/a.rpx");
    scriviIni("Report_Path", "Documento1", "/percorso/b.rpx");
    // The blanks around the value are deliberate input: both types must still be found, so entries
    // are matched without their padding.
    scriviIni("Stampa", "DocumentoDefault", " ,DDT,Fattura ");
    scriviIni("Stampa", "Documento1", ",DDT");
    // Left, right, top, bottom. Four different values, so two swapped boxes would show up below.
    ScriviMargini({500, 600, 1000, 1100});
    ScriviIVA_Default(22.5f);
    RigheIntestazione righe;
    for (int i = 1; i <= 10; ++i)
        righe.riga(i) = QStringLiteral("Riga %1").arg(i);
    righe.Riga4.clear();
    ScriviIntestazione(righe);

    apri();

    EXPECT_EQ(finestra->windowTitle(), QStringLiteral("Dati Anagrafici Azienda Titolare"));
    EXPECT_TRUE(finestra->subWindow()->isMaximized());
    EXPECT_EQ(finestra->schede()->tabText(0), QStringLiteral("Opzioni"));
    EXPECT_EQ(finestra->schede()->tabText(1), QStringLiteral("Intestazioni documenti"));
    EXPECT_EQ(finestra->percorso(16)->text(), QStringLiteral("/percorso/a.rpx"));
    EXPECT_EQ(finestra->percorso(20)->text(), QStringLiteral("/percorso/b.rpx"));
    EXPECT_EQ(selezionati(finestra->elencoDefault()), QStringList({"DDT", "Fattura"}));
    EXPECT_EQ(selezionati(finestra->elenco1()), QStringList({"DDT"}));
    // More rows than the two types named in the setting, so the list comes from the catalog and
    // the setting only selects in it.
    EXPECT_GT(finestra->elencoDefault()->count(), 2);
    EXPECT_EQ(finestra->margineSx()->text(), QStringLiteral("500"));
    EXPECT_EQ(finestra->margineDx()->text(), QStringLiteral("600"));
    EXPECT_EQ(finestra->margineSup()->text(), QStringLiteral("1000"));
    EXPECT_EQ(finestra->margineInf()->text(), QStringLiteral("1100"));
    // Shown with a decimal comma, although the value was given as 22.5.
    EXPECT_EQ(finestra->iva()->text(), QStringLiteral("22,5"));
    // Letterhead line -> box, as the tab lays them out.
    const std::pair<int, int> box[] = {{1, 7}, {2, 8}, {3, 9}, {5, 11}, {6, 5},
                                       {7, 3}, {8, 4}, {9, 0}, {10, 6}};
    for (const auto &[riga, index] : box) {
        EXPECT_EQ(finestra->intestazione(index)->text(), QStringLiteral("Riga %1").arg(riga));
        // Each box is labelled with the printed line it holds.
        const auto *etichetta =
            finestra->findChild<QLabel *>(QStringLiteral("EtichettaRiga%1").arg(riga));
        // Stops the test before the null pointer is used in the lines below.
        ASSERT_NE(etichetta, nullptr) << riga;
        EXPECT_EQ(etichetta->text(), QStringLiteral("Riga %1").arg(riga));
        EXPECT_EQ(etichetta->buddy(), finestra->intestazione(index));
    }
    EXPECT_EQ(finestra->intestazione(10)->text(), QStringLiteral(" "));
    // The mask drops the vertical flags, which alignment() returns together with the horizontal
    // ones.
    EXPECT_EQ(finestra->intestazione(5)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(avvisi.isEmpty());
}

TEST_F(FinestraConfigura, ClosingSavesWhatTheWindowHolds)
{
    ScriviMargini({500, 500, 1000, 1000});
    ScriviIVA_Default(20);
    apri();
    clicca(finestra->elencoDefault(), "Fattura");
    clicca(finestra->elencoDefault(), "DDT");
    // The leading number counts and the rest is dropped: 12 is saved.
    scrivi(finestra->margineSx(), "12abc");
    // An emptied margin is saved as 0; the stored 500 does not stay.
    scrivi(finestra->margineDx(), "");
    scrivi(finestra->margineSup(), "40000"); // beyond a 16-bit margin: the stored one stays
    // Rounded to the nearest whole number: 700.6 becomes 701.
    scrivi(finestra->margineInf(), "700.6");
    // No number at all, so the stored 20 stays, unlike the emptied margin above.
    scrivi(finestra->iva(), "abc");
    scrivi(finestra->intestazione(7), "Ditta Rossi");
    // An emptied letterhead line is stored as a single blank, the same form in which loading shows
    // an empty line.
    scrivi(finestra->intestazione(8), "");
    scrivi(finestra->percorso(20), "/altro/ddt.rpx");

    chiudi();

    EXPECT_FALSE(finestra->isLoaded());
    // In list order, whatever the order of the clicks; no type, no key.
    EXPECT_EQ(ini("Stampa", "DocumentoDefault"), QStringLiteral(",DDT,Fattura"));
    EXPECT_EQ(ini("Stampa", "Documento1"), QString());
    EXPECT_EQ(ini("Stampa", "margineSx"), QStringLiteral("12"));
    EXPECT_EQ(ini("Stampa", "margineDx"), QStringLiteral("0"));
    EXPECT_EQ(ini("Stampa", "margineSup"), QStringLiteral("1000"));
    EXPECT_EQ(ini("Stampa", "margineInf"), QStringLiteral("701"));
    EXPECT_EQ(LeggiIVA_Default(), 20.0f);
    EXPECT_EQ(ini("Dati_Fattura", "Riga1"), QStringLiteral("Ditta Rossi"));
    EXPECT_EQ(ini("Dati_Fattura", "Riga2"), QStringLiteral(" "));
    EXPECT_EQ(ini("Report_Path", "Documento1"), QStringLiteral("/altro/ddt.rpx"));

    // Opened again: exactly what was saved is selected.
    finestra->Show();
    // Show() loads the unloaded form again, so this selection was read back from the settings file
    // and is not left over from the clicks.
    EXPECT_EQ(selezionati(finestra->elencoDefault()), QStringList({"DDT", "Fattura"}));
    EXPECT_TRUE(selezionati(finestra->elenco1()).isEmpty());

    // Opening another working window unloads this one, which saves.
    scrivi(finestra->iva(), "10");
    AltraFinestra altra;
    harness::openWindow(&altra);
    EXPECT_FALSE(finestra->isLoaded());
    EXPECT_EQ(LeggiIVA_Default(), 10.0f);
    // altra lives on the stack and is destroyed before the fixture, so it is unloaded while both
    // it and the host still exist.
    altra.Unload();
}

TEST_F(FinestraConfigura, DefaultWritesTheDefaultsAndShowsThem)
{
    scriviIni("Stampa", "DocumentoDefault", ",DDT");
    scriviIni("Stampa", "Documento1", ",Preventivo");
    // None of these equals a default, so the values found after the click can only come from it.
    ScriviMargini({1, 2, 3, 4});
    ScriviIVA_Default(10);
    apri();
    scrivi(finestra->percorso(16), "/mio.rpx");
    scrivi(finestra->margineSx(), "77");
    scrivi(finestra->iva(), "4");
    scrivi(finestra->intestazione(7), "Ditta Rossi");

    QTest::mouseClick(finestra->pulsanteDefault(), Qt::LeftButton);
    // The second click shows that "Default" adds its type at each click: ",DDT" grows to
    // ",DDT,Fattura" and then to ",DDT,Fattura,Fattura". The other key is not touched.
    QTest::mouseClick(finestra->pulsanteDefault(), Qt::LeftButton);

    const QString cartella = programma.path() + QStringLiteral("/Report/");
    EXPECT_EQ(finestra->percorso(16)->text(), cartella + "FATTURA_modello_default.rpx");
    EXPECT_EQ(finestra->percorso(20)->text(), cartella + "FATTURA_modello_1.rpx");
    EXPECT_EQ(ini("Stampa", "DocumentoDefault"), QStringLiteral(",DDT,Fattura,Fattura"));
    EXPECT_EQ(ini("Stampa", "Documento1"), QStringLiteral(",Preventivo"));
    const float iva = LeggiIVA_Default();
    // The boxes show the defaults just written; the letterhead has no default.
    const std::pair<QLineEdit *, const char *> caselle[] = {{finestra->margineSx(), "500"},
                                                            {finestra->margineDx(), "500"},
                                                            {finestra->margineSup(), "1000"},
                                                            {finestra->margineInf(), "1000"}};
    for (const auto &[box, valore] : caselle)
        EXPECT_EQ(box->text(), QLatin1String(valore));
    EXPECT_EQ(iva, 22.0f);
    // Formatted with the same function instead of a fixed text, so the check does not depend on
    // how a single is written out.
    EXPECT_EQ(finestra->iva()->text(), TestoSingolo(iva));
    // Typed but not yet saved when "Default" was clicked: refreshing the boxes must not discard
    // it.
    EXPECT_EQ(finestra->intestazione(7)->text(), QStringLiteral("Ditta Rossi"));
    // The doubled entry still selects just one row.
    EXPECT_EQ(selezionati(finestra->elencoDefault()), QStringList({"DDT", "Fattura"}));
    EXPECT_EQ(selezionati(finestra->elenco1()), QStringList({"Preventivo"}));

    // Closing saves what the window now shows.
    chiudi();
    EXPECT_EQ(ini("Stampa", "margineSx"), QStringLiteral("500"));
    EXPECT_EQ(ini("Stampa", "margineDx"), QStringLiteral("500"));
    EXPECT_EQ(ini("Stampa", "margineSup"), QStringLiteral("1000"));
    EXPECT_EQ(ini("Stampa", "margineInf"), QStringLiteral("1000"));
    EXPECT_EQ(LeggiIVA_Default(), iva);
    // The list is rebuilt from the selected rows, one entry each, so the repeated "Fattura" is
    // gone after closing.
    EXPECT_EQ(ini("Stampa", "DocumentoDefault"), QStringLiteral(",DDT,Fattura"));
    EXPECT_EQ(ini("Stampa", "Documento1"), QStringLiteral(",Preventivo"));
    EXPECT_EQ(ini("Report_Path", "DocumentoDefault"), cartella + "FATTURA_modello_default.rpx");
    EXPECT_EQ(ini("Dati_Fattura", "Riga1"), QStringLiteral("Ditta Rossi"));
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join("\n").toStdString();
}

TEST_F(FinestraConfigura, NegativeOrOutOfRangeMarginsAreRefused)
{
    ScriviMargini({500, 600, 1000, 1100});
    apri();
    scrivi(finestra->margineSx(), "-500");
    // The lower bound is itself a valid margin: 0 replaces the stored 600.
    scrivi(finestra->margineDx(), "0");
    scrivi(finestra->margineSup(), "40000");
    scrivi(finestra->margineInf(), "-0.4"); // rounds to 0: accepted
    chiudi();
    EXPECT_EQ(ini("Stampa", "margineSx"), QStringLiteral("500"));
    EXPECT_EQ(ini("Stampa", "margineDx"), QStringLiteral("0"));
    EXPECT_EQ(ini("Stampa", "margineSup"), QStringLiteral("1000"));
    EXPECT_EQ(ini("Stampa", "margineInf"), QStringLiteral("0"));
    // Two margins are refused, -500 and 40000, yet there is a single notice. The other two are
    // saved all the same.
    EXPECT_EQ(avvisi, QStringList{"I margini di stampa devono essere compresi tra 0 e 32767: "
                                  "resta il margine salvato"});
}

// A settings file that cannot be written: closing says once what is lost and
// why, naming only what the window changed; "Default" says it too.
TEST_F(FinestraConfigura, SettingsThatCannotBeWrittenAreNamedOnce)
{
    scriviIni("Stampa", "DocumentoDefault", ",Fattura");
    ScriviMargini({500, 500, 1000, 1000});
    ScriviIVA_Default(22);
    const QString file = SharedForm::VX_ini_1().fileName();
    QFile prima(file);
    ASSERT_TRUE(prima.open(QIODevice::ReadOnly));
    // Taken after the setup writes and before writing starts to fail: it is what the file must
    // still contain at the end.
    const QByteArray contenuto = prima.readAll();
    prima.close();
    // The failure lasts as long as this object, so it needs a name: an unnamed temporary would end
    // on this same line.
    const harness::SettingsWritesFail pieno;

    apri();
    chiudi(); // nothing changed: nothing lost
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join("\n").toStdString();

    finestra->Show();
    scrivi(finestra->margineSx(), "700");
    scrivi(finestra->intestazione(7), "Ditta Rossi");
    chiudi();
    // Must be an ASSERT, because avvisi[0] is read next.
    ASSERT_EQ(avvisi.size(), 1);
    // Two groups were changed and two are named; the VAT rate, left as it was, is not mentioned.
    EXPECT_TRUE(avvisi[0].startsWith(
        "Impostazioni non salvate (intestazione dei documenti, margini di stampa): "))
        << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(file)) << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains("spazio esaurito sul disco")) << avvisi[0].toStdString();

    // Emptied so that the count below covers only what "Default" reports.
    avvisi.clear();
    finestra->Show();
    QTest::mouseClick(finestra->pulsanteDefault(), Qt::LeftButton);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].startsWith("Impostazioni non salvate (valori predefiniti): "))
        << avvisi[0].toStdString();
    chiudi();

    QFile dopo(file);
    ASSERT_TRUE(dopo.open(QIODevice::ReadOnly));
    // Byte for byte the same: the failed saves neither truncated the file nor wrote part of it.
    EXPECT_EQ(dopo.readAll(), contenuto);
}

// The type lists are comma lists: a type stored with a comma in its name is
// listed but cannot be chosen, and the window says why.
TEST_F(FinestraConfigura, ATypeWithACommaIsListedButCannotBeAssociated)
{
    db.exec("INSERT INTO [Elenco Documenti] (TipoDocumento) VALUES ('Fattura, pro forma')");
    // Read as a comma list this gives "Fattura" and "pro forma": the first matches a row, the
    // second matches none.
    scriviIni("Stampa", "DocumentoDefault", ",Fattura, pro forma");
    apri();
    // isHidden() tells whether the label itself was hidden, whatever the state of the windows
    // around it.
    EXPECT_FALSE(finestra->avvisoNonAssociabili()->isHidden());
    EXPECT_TRUE(finestra->avvisoNonAssociabili()->text().contains("\"Fattura, pro forma\""));
    EXPECT_TRUE(finestra->avvisoNonAssociabili()->text().contains("virgola"));
    for (QListWidget *elenco : {finestra->elencoDefault(), finestra->elenco1()}) {
        const QList<QListWidgetItem *> voce =
            elenco->findItems("Fattura, pro forma", Qt::MatchExactly);
        ASSERT_EQ(voce.size(), 1);
        EXPECT_FALSE(voce.front()->flags() & Qt::ItemIsSelectable);
        EXPECT_FALSE(voce.front()->isSelected());
    }
    // "Fattura" is stored as the first part of the comma type: it stays selected.
    EXPECT_EQ(selezionati(finestra->elencoDefault()), QStringList{"Fattura"});

    // The row is found and clicked like the others, but it is not selectable, so the click must
    // leave "Fattura" selected and add nothing.
    clicca(finestra->elencoDefault(), "Fattura, pro forma");
    clicca(finestra->elenco1(), "Fattura, pro forma");
    clicca(finestra->elenco1(), "DDT");
    chiudi();
    // Saving drops the "pro forma" part, which had no row to stand for it.
    EXPECT_EQ(ini("Stampa", "DocumentoDefault"), QStringLiteral(",Fattura"));
    EXPECT_EQ(ini("Stampa", "Documento1"), QStringLiteral(",DDT"));

    // Without such a type the window says nothing of it.
    db.exec("DELETE FROM [Elenco Documenti] WHERE TipoDocumento LIKE '%,%'");
    // The catalog is read again at each load, so the deleted type is gone without creating a new
    // window.
    finestra->Show();
    EXPECT_TRUE(finestra->avvisoNonAssociabili()->isHidden());
}

TEST_F(FinestraConfigura, FileChooserAndPreviewActOnTheChosenRow)
{
    scriviIni("Report_Path", "DocumentoDefault", "/non/esiste.rpx");
    ScriviMargini({700, 700, 900, 900});
    apri();

    // No row chosen: nothing is asked, nothing shown.
    QTest::mouseClick(finestra->pulsanteCerca(), Qt::LeftButton);
    QTest::mouseClick(finestra->pulsanteAnteprima(), Qt::LeftButton);
    EXPECT_EQ(avvisi, QStringList({"Seleziona un report!", "Seleziona un report!"}));
    // The seam records every file request, so an empty list proves that the chooser was never
    // opened.
    EXPECT_TRUE(seam.files.empty());
    EXPECT_TRUE(harness::shownPreviews().isEmpty());

    const QString ddt = programma.filePath(QStringLiteral("Report/FATTURA_modello_1.rpx"));
    // Choice 1 goes with path box 20, and choice 0 with box 16.
    QTest::mouseClick(finestra->sceltaReport(1), Qt::LeftButton);
    // Two answers are queued for three clicks, so the third request finds none and counts as
    // cancelled. The second names a file that was never created.
    seam.chooseFile(ddt).chooseFile(programma.filePath("manca.rpx"));
    QTest::mouseClick(finestra->pulsanteCerca(), Qt::LeftButton);
    QTest::mouseClick(finestra->pulsanteCerca(), Qt::LeftButton);
    QTest::mouseClick(finestra->pulsanteCerca(), Qt::LeftButton); // cancelled
    ASSERT_EQ(seam.files.size(), 3u);
    EXPECT_EQ(seam.files[0].title, QStringLiteral("Selezionare il report"));
    EXPECT_EQ(seam.files[0].directory, programma.path() + QStringLiteral("/Report/"));
    EXPECT_EQ(seam.files[0].filter, QStringLiteral("Report Files (*.rpx)"));
    // Still the first answer: neither the missing file nor the cancelled request replaced the
    // path.
    EXPECT_EQ(finestra->percorso(20)->text(), ddt);
    EXPECT_EQ(finestra->percorso(16)->text(), QStringLiteral("/non/esiste.rpx"));

    // The preview uses the stored margins, not the boxes.
    scrivi(finestra->margineSx(), "100");
    QTest::mouseClick(finestra->pulsanteAnteprima(), Qt::LeftButton);
    ASSERT_EQ(harness::shownPreviews().size(), 1);
    EXPECT_EQ(harness::shownPreviews().front()->windowTitle(),
              QStringLiteral("FATTURA_modello_1.rpx"));
    // This label is in the delivered layout and not in the empty design, so its presence tells
    // whether the file was really loaded.
    EXPECT_NE(CustomReport().label(QStringLiteral("n_doc_data")), nullptr);
    // 700 is the stored margin; the 100 just typed has not been saved yet.
    EXPECT_EQ(CustomReport().pageSettings().leftMargin, 700);

    // A row whose file does not load shows the empty design.
    QTest::mouseClick(finestra->sceltaReport(0), Qt::LeftButton);
    // The choices exclude each other, so the buttons always act on one row.
    EXPECT_FALSE(finestra->sceltaReport(1)->isChecked());
    QTest::mouseClick(finestra->pulsanteAnteprima(), Qt::LeftButton);
    // The second preview opens beside the first, which stays open.
    EXPECT_EQ(harness::shownPreviews().size(), 2);
    EXPECT_EQ(CustomReport().label(QStringLiteral("n_doc_data")), nullptr);
    // Still the two notices from the start: a layout that does not load adds none.
    EXPECT_EQ(avvisi.size(), 2);
}

} // namespace
