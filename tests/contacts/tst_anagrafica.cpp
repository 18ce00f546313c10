// The contacts window, driven as a user drives it: clicks on the toolbar, keys
// in the boxes and the grid, answers to the questions.
#include "contacts/anagrafica.h"
#include "contacts/combocomuni.h"

#include "core/funzioni_finestre.h"
#include "core/gestioneerrore.h"
#include "core/globals.h"
#include "core/sharedform.h"
#include "platform/db/recordset.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/datacontrol.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/toolbar.h"
#include "tests/support/harness.h"
#include "tests/support/windowtest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Compared with the notices letter by letter, so a change of wording in the window has to be
// repeated here.
const QString AnnullarePrima = QStringLiteral("Annullare prima l'inserimento del contatto!");
const QString Aggiornato = QStringLiteral("Contatto aggiornato correttamente!");

// The thirteen columns in the order the window writes them.
const QStringList Colonne = {"RagioneSociale",
                             "TipoContatto",
                             "IndirizzoWEB",
                             "IndirizzoPostaElettronica",
                             "Indirizzo",
                             "Città",
                             "Provincia",
                             "CAP",
                             "Nazione",
                             "PartitaIVA",
                             "NumeroTelefono",
                             "NumeroFax",
                             "Nota"};
// The box of each of those columns (-1: the type combo).
const int BoxDellaColonna[] = {1, -1, 2, 0, 4, 5, 6, 8, 9, 10, 11, 13, 14};

// Drives one window against a test database. A test first fills the table with aggiungi or
// quattroContatti and then calls apri, because the list is read when the window opens. What the
// screen shows (campo, tipo, righe, pannello) and what the table holds (contatto, contatti) are
// read by separate helpers, so a test can tell a change on screen from a saved one. In the tests,
// avvisi holds the notices, seam.messages the questions asked and reports the reported errors.
class FinestraAnagrafica : public harness::WindowTest
{
protected:
    // Null until apri; the helpers that read or click the window use it without a check.
    Anagrafica *finestra = nullptr;

    void SetUp() override
    {
        WindowTest::SetUp();
        connectDataControls();
    }

    // A contact as its 13 columns, in the order of Colonne; "<null>" leaves one Null.
    void aggiungi(const QStringList &valori)
    {
        QStringList sql;
        // Quotes are doubled for SQL: "Cliente d'oro" becomes 'Cliente d''oro'. The copy is needed
        // because replace changes the string in place and v is const.
        for (const QString &v : valori)
            sql << (v == "<null>" ? QStringLiteral("NULL")
                                  : "'" + QString(v).replace("'", "''") + "'");
        QStringList colonne;
        for (const QString &c : Colonne)
            colonne << "[" + c + "]";
        db.exec("INSERT INTO [Elenco Contatti] (" + colonne.join(", ") + ") VALUES (" +
                sql.join(", ") + ")");
    }
    void aggiungi(const QString &nome, const QString &tipo, const QString &partitaIVA = "")
    {
        // The VAT number is the tenth of the thirteen columns. The other columns become empty
        // text, not Null, which matters to tests that tell the two apart.
        aggiungi({nome, tipo, "", "", "", "", "", "", "", partitaIVA, "", "", ""});
    }

    // Four contacts, entered out of name order.
    void quattroContatti()
    {
        // By name the order is Alfa, Bianchi, Rossi, Verdi, so two steps down from the first row
        // reach Rossi. This is the one contact of the four with all columns filled, each with a
        // different value.
        aggiungi({"Rossi Mario", "Cliente", "www.rossi.it", "mario@rossi.it", "Via Roma 1", "Roma",
                  "RM", "00100", "Italia", "RSSMRA", "06 123", "06 124", "buon cliente"});
        aggiungi("Bianchi Srl", "Fornitore", "01234567890");
        aggiungi("Alfa Spa", "Cliente", "11111111111");
        aggiungi("Verdi Snc", "Fornitore");
    }

    void apri() { finestra = openInNewHost<Anagrafica>(); }

    QString campo(int Index) const { return finestra->campo(Index)->text(); }
    QString tipo() const { return finestra->comboTipoContatto()->currentText(); }
    QString didascalia() const { return finestra->griglia()->caption(); }
    // The rows of the window's own list, filter included; contatti() counts the whole table.
    int righe() const { return finestra->dati()->recordset().recordCount(); }
    QString nomeInGriglia(int riga) const
    {
        // Column 1 is RagioneSociale, since column 0 holds the contact's id.
        return finestra->griglia()->model()->cellText(riga, 1);
    }

    void clicca(const QString &tool) { harness::clickTool(finestra->toolbar(), tool); }
    // Puts the cursor into the box with a click and types; the click selects
    // the whole text, so typing replaces it.
    void scrivi(int Index, const QString &testo)
    {
        harness::clickOn(finestra->campo(Index));
        harness::typeText(finestra->campo(Index), testo);
    }
    void svuota(int Index)
    {
        // The click selects the whole text, so a single Delete empties the box.
        harness::clickOn(finestra->campo(Index));
        harness::pressKey(finestra->campo(Index), Qt::Key_Delete);
    }
    void scriviTipo(const QString &testo)
    {
        // Types into the combo's inner line edit without opening the list, because a drop-down
        // empties the type.
        QLineEdit *box = finestra->comboTipoContatto()->lineEdit();
        box->selectAll();
        harness::typeText(box, testo);
    }

    // The stored columns of the contact, "<null>" for Null.
    QStringList contatto(const QString &nome)
    {
        // A query of its own, independent of the window's list. It returns the first match, or an
        // empty list when there is none, so a test that indexes the result needs the contact to
        // exist.
        db::Recordset rs;
        rs.open("SELECT * FROM [Elenco Contatti] WHERE RagioneSociale = '" +
                    QString(nome).replace("'", "''") + "'",
                Connessione);
        if (rs.eof())
            return {};
        QStringList valori;
        for (const QString &c : Colonne) {
            const db::Value v = rs.field(c);
            valori << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return valori;
    }
    int contatti()
    {
        db::Recordset rs;
        rs.open("SELECT * FROM [Elenco Contatti]", Connessione);
        return rs.recordCount();
    }
    // The texts of the panel, in the order of Colonne.
    QStringList pannello() const
    {
        // Has the same order and length as contatto(), so the two lists can be compared directly.
        QStringList valori;
        for (int Index : BoxDellaColonna)
            valori << (Index < 0 ? tipo() : campo(Index));
        return valori;
    }
};

TEST_F(FinestraAnagrafica, OpensOnAllContactsByNameWithTheFirstInThePanel)
{
    quattroContatti();
    apri();
    EXPECT_TRUE(finestra->isLoaded());
    EXPECT_EQ(finestra->windowTitle(), "Anagrafica");
    EXPECT_TRUE(finestra->subWindow()->isMaximized());
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_EQ(didascalia(), "Contatti 4");
    ASSERT_EQ(righe(), 4);
    EXPECT_EQ(nomeInGriglia(0), "Alfa Spa");
    EXPECT_EQ(nomeInGriglia(3), "Verdi Snc");
    EXPECT_EQ(campo(1), "Alfa Spa");
    EXPECT_EQ(tipo(), "Cliente");
    EXPECT_EQ(campo(10), "11111111111");

    // Every column comes into its own box.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 2);
    // Rossi's thirteen values all differ, so two boxes swapped with each other would show up here.
    EXPECT_EQ(pannello(), contatto("Rossi Mario"));
    EXPECT_EQ(didascalia(), "Contatti 4");

    // A row with empty columns leaves their boxes empty, not the last row's.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down);
    EXPECT_EQ(campo(1), "Verdi Snc");
    EXPECT_EQ(campo(4), "");
    EXPECT_EQ(campo(14), "");

    kit::DBGrid *grid = finestra->griglia();
    // The thirteen columns and the id.
    ASSERT_EQ(grid->columnCount(), 14);
    QStringList titoli;
    for (const kit::GridColumn &c : grid->columns())
        titoli << c.caption;
    // The grid puts the e-mail before the web address, unlike Colonne, and spells one title
    // differently, so the titles are listed on their own.
    EXPECT_EQ(titoli, QStringList({"IDcontatto", "RagioneSociale", "TipoContatto",
                                   "IndirizzoPostaElettronica", "IndirizzoWeb", "Indirizzo",
                                   "Città", "Provincia", "CAP", "Nazione", "PartitaIVA",
                                   "NumeroTelefono", "NumeroFax", "Nota"}));
    EXPECT_EQ(grid->look(), kit::GridLook::common());
}

TEST_F(FinestraAnagrafica, EmptyTableOpensWithCountZeroAndAnEmptyPanel)
{
    apri();
    EXPECT_EQ(didascalia(), "Contatti 0");
    for (int Index : BoxDellaColonna)
        EXPECT_EQ(Index < 0 ? tipo() : campo(Index), "") << Index;
    EXPECT_TRUE(reports.isEmpty());

    clicca("Elimina");
    // With no current contact "Elimina" gives a notice and asks nothing, which the empty list of
    // questions confirms.
    EXPECT_EQ(avvisi, QStringList{"Selezionare un contatto!"});
    EXPECT_TRUE(seam.messages.empty());
}

TEST_F(FinestraAnagrafica, FieldsLabelsLengthsAndTabOrder)
{
    quattroContatti();
    apri();
    struct Atteso
    {
        int Index;
        const char *etichetta;
        int lunghezza;
    };
    // The last number limits what can be typed, which isn't the same as the length of the column:
    // the telephone takes 50 characters here, while the table accepts 30.
    const Atteso campi[] = {{1, "Ragione sociale:", 50},
                            {10, "Partita IVA/CF:", 50},
                            {4, "Indirizzo:", 50},
                            {0, "Email:", 50},
                            {2, "Web:", 50},
                            {5, "Città:", 30},
                            {6, "Prov.:", 2},
                            {8, "CAP:", 5},
                            {9, "Nazione:", 50},
                            {11, "Telefono:", 50},
                            {13, "Fax:", 50},
                            {14, "Nota:", 50}};
    for (const Atteso &a : campi) {
        QLineEdit *box = finestra->campo(a.Index);
        ASSERT_TRUE(box) << a.Index;
        EXPECT_EQ(finestra->etichetta(a.Index)->text(), QString::fromUtf8(a.etichetta));
        // Makes the static_cast below valid: a box of another class stops the test here.
        ASSERT_TRUE(qobject_cast<kit::TextBox *>(box)) << a.Index;
        EXPECT_EQ(static_cast<kit::TextBox *>(box)->typingLimit(), a.lunghezza) << a.Index;
        EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 192));
        EXPECT_EQ(box->palette().color(QPalette::Text), QColor(0, 0, 255));
    }
    // The box indexes have gaps; asking for one of these must give null.
    for (int unused : {3, 7, 12})
        EXPECT_FALSE(finestra->campo(unused));
    EXPECT_EQ(finestra->campo(1)->toolTip(), "Ragione Sociale o Cognome del titolare");
    EXPECT_EQ(finestra->comboTipoContatto()->toolTip(), "Elenca i tipi di contatto");
    EXPECT_EQ(finestra->comboCitta()->toolTip(), "Elenco comuni");
    EXPECT_EQ(finestra->pannello()->title(), "Dati");

    // Typing more than a box takes keeps the first characters.
    scrivi(6, "RMX");
    EXPECT_EQ(campo(6), "RM");

    // Tab walks the boxes in their order; every box entered selects its text.
    harness::clickOn(finestra->campo(1));
    EXPECT_EQ(finestra->campo(1)->selectedText(), "Alfa Spa");
    // The walk starts from box 1, clicked above. The type combo comes between province and postal
    // code, and the municipality list is last.
    const QList<QWidget *> ordine = {finestra->campo(10),
                                     finestra->campo(4),
                                     finestra->campo(0),
                                     finestra->campo(2),
                                     finestra->campo(5),
                                     finestra->campo(6),
                                     finestra->comboTipoContatto(),
                                     finestra->campo(8),
                                     finestra->campo(9),
                                     finestra->campo(11),
                                     finestra->campo(13),
                                     finestra->campo(14),
                                     finestra->comboCitta()};
    for (QWidget *atteso : ordine) {
        harness::pressKey(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QWidget *fuoco = QApplication::focusWidget();
        // The focus may sit on the line edit inside a combo, so a focus widget whose parent is the
        // expected one counts too. ASSERT ends the walk at the first mismatch, since each later
        // step would be off as well.
        ASSERT_TRUE(fuoco == atteso || (fuoco && fuoco->parentWidget() == atteso))
            << (fuoco ? fuoco->objectName().toStdString() : "none") << " instead of "
            << atteso->objectName().toStdString();
    }
}

TEST_F(FinestraAnagrafica, MunicipalityPickerFillsTownProvinceAndPostalCode)
{
    quattroContatti();
    apri();
    ComboComuni *picker = finestra->comboCitta();
    picker->showPopup();
    const int riga = picker->findText("Milano (MI) CAP 20100");
    ASSERT_GE(riga, 0);
    QAbstractItemView *lista = picker->view();
    const QModelIndex voce = lista->model()->index(riga, 0);
    // The row has to be scrolled into view first: the click goes to its rectangle within the
    // viewport, and a row out of sight would be missed.
    lista->scrollTo(voce);
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier,
                      lista->visualRect(voce).center());
    QCoreApplication::processEvents();
    // One entry is split over three boxes: "Milano (MI) CAP 20100" gives town, province and postal
    // code. The name stays, so the rest of the contact isn't touched.
    EXPECT_EQ(campo(5), "Milano");
    EXPECT_EQ(campo(6), "MI");
    EXPECT_EQ(campo(8), "20100");
    EXPECT_EQ(campo(1), "Alfa Spa");
    EXPECT_EQ(contatto("Alfa Spa")[5], ""); // written only by "Salva"
}

// While a contact is being entered, nothing else may replace what was typed.
TEST_F(FinestraAnagrafica, EnteringRefusesFilterNewAndDeleteAndKeepsTheEntry)
{
    quattroContatti();
    apri();
    clicca("Nuovo");
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(campo(1), "");
    EXPECT_EQ(campo(10), "");
    EXPECT_EQ(tipo(), "Cliente");
    // The cursor is already in the name box, which is why the next line types without a click.
    EXPECT_TRUE(finestra->campo(1)->hasFocus());
    harness::typeText(finestra->campo(1), "Nuovo Cliente");
    scrivi(11, "333");

    // The first of three refused actions; each one gives the same notice, hence the three equal
    // entries below.
    ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Tipo", "Fornitore"));
    clicca("Nuovo");
    clicca("Elimina");
    EXPECT_EQ(avvisi, QStringList({AnnullarePrima, AnnullarePrima, AnnullarePrima}));
    EXPECT_TRUE(seam.messages.empty());
    // The supplier filter would have left 2 rows.
    EXPECT_EQ(righe(), 4); // not filtered
    EXPECT_EQ(contatti(), 4);

    // The grid may still be browsed: its current row moves to Rossi, but the panel keeps the typed
    // contact.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 2);
    EXPECT_EQ(nomeInGriglia(finestra->griglia()->currentRow()), "Rossi Mario");
    EXPECT_EQ(campo(1), "Nuovo Cliente");
    EXPECT_EQ(campo(11), "333");
    EXPECT_EQ(tipo(), ""); // emptied by the filter's drop-down, as the type lists are rebuilt
    EXPECT_TRUE(finestra->inInserimento());
}

TEST_F(FinestraAnagrafica, AnnullaOnlyWhileEnteringAndOnlyWhenConfirmed)
{
    quattroContatti();
    apri();
    // Outside an entry there is nothing to cancel: a notice appears and no question.
    clicca("Annulla");
    EXPECT_EQ(avvisi, QStringList{"Nulla da annullare!"});
    EXPECT_TRUE(seam.messages.empty());

    clicca("Nuovo");
    harness::typeText(finestra->campo(1), "Da tenere");
    // The answer is handed over before the click, because the question is asked and answered while
    // the click is handled.
    seam.answer(kit::Answer::No);
    clicca("Annulla");
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, "Conferma annullamento inserimento?");
    EXPECT_EQ(seam.messages[0].icon, kit::Icon::Question);
    EXPECT_EQ(seam.messages[0].buttons, kit::Buttons::YesNo);
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(campo(1), "Da tenere");

    // Confirmed, the panel shows the grid's current contact again.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 2);
    seam.answer(kit::Answer::Yes);
    clicca("Annulla");
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_EQ(pannello(), contatto("Rossi Mario"));
    EXPECT_EQ(contatti(), 4);
}

// "Salva" after a confirmed "Annulla" rewrites the contact on screen, with what
// the user changed and nothing else.
TEST_F(FinestraAnagrafica, SaveAfterAnnullaUpdatesTheContactShown)
{
    quattroContatti();
    apri();
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 2);
    clicca("Nuovo");
    // This text must leave no trace: if the window still took itself to be entering, "Salva" would
    // add a fifth contact.
    harness::typeText(finestra->campo(1), "Mai salvato");
    seam.answer(kit::Answer::Yes);
    clicca("Annulla");

    // The expected row is taken from the table before the edit and changed in one place: position
    // 10 is the telephone, which is box 11 on screen.
    QStringList atteso = contatto("Rossi Mario");
    scrivi(11, "06 999");
    atteso[10] = "06 999";
    clicca("Salva");
    EXPECT_EQ(avvisi.last(), Aggiornato);
    EXPECT_EQ(contatto("Rossi Mario"), atteso);
    EXPECT_EQ(contatti(), 4);
}

TEST_F(FinestraAnagrafica, EmptyNameIsRefusedInBothModes)
{
    quattroContatti();
    apri();
    // Editing comes first and entering second, in the same window; the refused save must leave the
    // mode as it was in both rounds.
    for (const bool nuovo : {false, true}) {
        avvisi.clear();
        if (nuovo)
            clicca("Nuovo");
        svuota(1);
        scrivi(11, "555");
        // Takes the focus away from the name box, so that finding it there afterwards proves that
        // the refusal moved it back.
        harness::clickOn(finestra->campo(14));
        clicca("Salva");
        EXPECT_EQ(avvisi, QStringList{"Inserire la ragione sociale!"}) << nuovo;
        EXPECT_TRUE(finestra->campo(1)->hasFocus()) << nuovo;
        EXPECT_EQ(finestra->inInserimento(), nuovo);
        EXPECT_EQ(campo(11), "555");
    }
    EXPECT_EQ(contatti(), 4);
    // The telephone typed in the first round stayed on screen and didn't reach the table.
    EXPECT_EQ(contatto("Alfa Spa")[10], "");
}

TEST_F(FinestraAnagrafica, SameNameAndTypeIsADuplicateWhateverTheVatNumber)
{
    quattroContatti();
    apri();
    clicca("Nuovo");
    // Differs from "Alfa Spa" in case alone and gets the type "Cliente" from "Nuovo", so name and
    // type match in spite of another VAT number.
    harness::typeText(finestra->campo(1), "alfa spa");
    scrivi(10, "99999999999");
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList{"Contatto già esistente!"});
    EXPECT_TRUE(finestra->campo(1)->hasFocus());
    EXPECT_TRUE(finestra->inInserimento());
    EXPECT_EQ(contatti(), 4);

    // The same name as a supplier is another contact.
    scriviTipo("Fornitore");
    clicca("Salva");
    EXPECT_EQ(avvisi.last(), Aggiornato);
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_EQ(contatti(), 5);
    // The lookup ignores case, so two contacts match now; the first one found is the original,
    // with its name and type unchanged.
    EXPECT_EQ(contatto("alfa spa").mid(0, 2), QStringList({"Alfa Spa", "Cliente"}));
}

// After a save the list is read again with its filter, and its first contact
// comes into the panel.
TEST_F(FinestraAnagrafica, SaveShowsTheFirstContactOfTheFilteredList)
{
    quattroContatti();
    apri();
    ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Tipo", "Fornitore"));
    clicca("Nuovo");
    // Last by name among the suppliers, so the panel showing "Bianchi Srl" afterwards proves that
    // the first row is taken and not the new one.
    harness::typeText(finestra->campo(1), "Zeta Trasporti");
    scriviTipo("Fornitore");
    scrivi(5, "Forlì");
    clicca("Salva");
    EXPECT_EQ(avvisi.last(), Aggiornato);
    EXPECT_FALSE(finestra->inInserimento());
    // Bianchi, Verdi and the new Zeta: the contact is counted because its type fits the filter
    // still in force.
    EXPECT_EQ(righe(), 3);
    EXPECT_EQ(didascalia(), "Contatti 3");
    EXPECT_EQ(campo(1), "Bianchi Srl");
    EXPECT_EQ(contatto("Zeta Trasporti"), QStringList({"Zeta Trasporti", "Fornitore", "", "", "",
                                                       "Forlì", "", "", "", "", "", "", ""}));
}

TEST_F(FinestraAnagrafica, UpdateWritesAllThirteenColumns)
{
    quattroContatti();
    aggiungi({"Nulli", "Cliente", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>",
              "<null>", "<null>", "<null>", "<null>", "<null>"});
    apri();
    // With "Nulli" the order is Alfa, Bianchi, Nulli, Rossi, Verdi, so Rossi is three steps down.
    // The ASSERT on the next line guards this, as the save would otherwise rewrite another
    // contact.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 3);
    ASSERT_EQ(campo(1), "Rossi Mario");
    svuota(14);
    svuota(13);
    scrivi(4, "Piazza Duomo 2");
    // The apostrophe checks that the update copes with a quote inside a value.
    scriviTipo("Cliente d'oro");
    clicca("Salva");
    EXPECT_EQ(avvisi.last(), Aggiornato);
    EXPECT_EQ(contatto("Rossi Mario"),
              QStringList({"Rossi Mario", "Cliente d'oro", "www.rossi.it", "mario@rossi.it",
                           "Piazza Duomo 2", "Roma", "RM", "00100", "Italia", "RSSMRA", "06 123",
                           "", ""}));

    // Null columns come back as empty text.
    harness::clickGridRow(finestra->griglia(), 2);
    ASSERT_EQ(campo(1), "Nulli");
    // Saved without an edit: the empty boxes are written as empty text, so the Null of the columns
    // is not kept.
    clicca("Salva");
    EXPECT_EQ(contatto("Nulli"),
              QStringList({"Nulli", "Cliente", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(contatti(), 5);
}

TEST_F(FinestraAnagrafica, TypeFilter)
{
    quattroContatti();
    // An apostrophe in both name and type, so that the filter is tried with a value that needs
    // quoting.
    aggiungi("D'Amico", "Cliente d'oro");
    apri();
    struct Caso
    {
        const char *tipo;
        QStringList nomi;
    };
    // The order counts: "Tutti" comes after narrower filters to show that it lifts them, and
    // "Cliente" is last because the checks after the loop need its 2 rows.
    const Caso casi[] = {
        {"Fornitore", {"Bianchi Srl", "Verdi Snc"}},
        {"Cliente d'oro", {"D'Amico"}},
        {"Tutti", {"Alfa Spa", "Bianchi Srl", "D'Amico", "Rossi Mario", "Verdi Snc"}},
        {"Cliente", {"Alfa Spa", "Rossi Mario"}},
    };
    for (const Caso &c : casi) {
        const QString T = QString::fromUtf8(c.tipo);
        ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Tipo", T)) << c.tipo;
        QStringList nomi;
        for (int r = 0; r < righe(); ++r)
            nomi << nomeInGriglia(r);
        EXPECT_EQ(nomi, c.nomi) << c.tipo;
        // Choosing a filter writes its own caption, for example "Elenco Fornitore - Trovati 2".
        EXPECT_EQ(didascalia(), "Elenco " + T + " - Trovati " + QString::number(c.nomi.size()));
        EXPECT_EQ(campo(1), c.nomi.first()) << c.tipo;
    }
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(avvisi.isEmpty());

    // The next row change writes the count again.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down);
    // The type is gone from the caption but the filter still holds: the count is 2, not 5.
    EXPECT_EQ(didascalia(), "Contatti 2");
    EXPECT_EQ(campo(1), "Rossi Mario");

    // A list opened and closed without a choice still names the filter in force.
    kit::Tool *filtro = finestra->toolbar()->tool("Tipo");
    // The click opens the list and hidePopup closes it with nothing chosen.
    QTest::mouseClick(filtro->widget(), Qt::LeftButton);
    qobject_cast<QComboBox *>(filtro->widget())->hidePopup();
    EXPECT_EQ(filtro->text(), "Cliente");
    EXPECT_EQ(righe(), 2);
}

// Each drop-down lists the types in the table; the panel's type is emptied.
TEST_F(FinestraAnagrafica, DroppingDownTipoRebuildsBothListsAndEmptiesThePanelType)
{
    quattroContatti();
    // One contact with a Null type and one with an empty type: the two give a single blank entry
    // in the lists below.
    aggiungi("Senza tipo", "<null>");
    aggiungi("Tipo vuoto", "");
    apri();
    ASSERT_EQ(tipo(), "Cliente");

    kit::Tool *filtro = finestra->toolbar()->tool("Tipo");
    QTest::mouseClick(filtro->widget(), Qt::LeftButton);
    EXPECT_EQ(filtro->list(), QStringList({"Tutti", "", "Cliente", "Fornitore"}));
    QStringList tipi;
    for (int i = 0; i < finestra->comboTipoContatto()->count(); ++i)
        tipi << finestra->comboTipoContatto()->itemText(i);
    // The panel's list begins with "Cliente" and "Fornitore" and goes on with the types found in
    // the table, so these two are expected twice.
    EXPECT_EQ(tipi, QStringList({"Cliente", "Fornitore", "", "Cliente", "Fornitore"}));
    EXPECT_EQ(tipo(), "");
    qobject_cast<QComboBox *>(filtro->widget())->hidePopup();

    // Browsing, the type comes back at the next row change.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down);
    EXPECT_EQ(campo(1), "Bianchi Srl");
    EXPECT_EQ(tipo(), "Fornitore");

    // Entering, it stays empty until the user gives one.
    clicca("Nuovo");
    ASSERT_EQ(tipo(), "Cliente");
    // The panel's own drop-down empties the type just as the filter's does.
    finestra->comboTipoContatto()->showPopup();
    finestra->comboTipoContatto()->hidePopup();
    EXPECT_EQ(tipo(), "");
    // While a contact is being entered a row change doesn't fill the panel, so the type stays
    // empty here, unlike in browsing above.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down);
    EXPECT_EQ(tipo(), "");
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(FinestraAnagrafica, DeleteAsksEvenForANamelessContactAndNoKeepsIt)
{
    quattroContatti();
    aggiungi({"<null>", "Cliente", "", "", "", "", "", "", "", "", "", "", ""});
    apri();
    ASSERT_EQ(campo(1), ""); // Null sorts first

    // No answer has been given beforehand, and without a Yes the contact must stay.
    clicca("Elimina");
    ASSERT_EQ(seam.messages.size(), 1u);
    // The name would follow the blank; for a Null name the question ends there and is still asked.
    EXPECT_EQ(seam.messages[0].text, "Conferma eliminazione ");
    EXPECT_EQ(seam.messages[0].icon, kit::Icon::Question);
    EXPECT_EQ(seam.messages[0].buttons, kit::Buttons::YesNo);
    EXPECT_EQ(contatti(), 5);
    EXPECT_EQ(righe(), 5);

    seam.answer(kit::Answer::Yes);
    clicca("Elimina");
    EXPECT_EQ(contatti(), 4);
    EXPECT_EQ(didascalia(), "Contatti 4");
    // After a deletion the list is read again and its first contact comes into the panel.
    EXPECT_EQ(campo(1), "Alfa Spa");

    harness::pressGridKey(finestra->griglia(), Qt::Key_Down, 2);
    seam.answer(kit::Answer::Yes);
    clicca("Elimina");
    EXPECT_EQ(seam.messages.back().text, "Conferma eliminazione Rossi Mario");
    EXPECT_TRUE(contatto("Rossi Mario").isEmpty());
    EXPECT_EQ(contatti(), 3);
    EXPECT_TRUE(reports.isEmpty());
}

// Deleting the counterparty of a document would hide the document from every list.
TEST_F(FinestraAnagrafica, DeleteRefusesAContactThatDocumentsReferTo)
{
    quattroContatti();
    db.exec("INSERT INTO [Fatture Dati] (Numero, IDContatto, [Proprietà]) "
            "SELECT '0001/2004', IDContatto, 'Uscita' FROM [Elenco Contatti] "
            "WHERE RagioneSociale = 'Alfa Spa'");
    // The inner UNION yields the two numbers 12 and 13, so Bianchi gets two documents and the
    // plural form of the notice is tried; Alfa has one.
    db.exec("INSERT INTO [Fatture Dati] (Numero, IDContatto, [Proprietà]) "
            "SELECT n, IDContatto, 'Ingresso' FROM [Elenco Contatti], "
            "(SELECT '12' AS n UNION SELECT '13') WHERE RagioneSociale = 'Bianchi Srl'");
    apri();

    // A Yes stands ready, so only the refusal itself can save the contact from deletion.
    seam.answer(kit::Answer::Yes);
    clicca("Elimina");
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down);
    seam.answer(kit::Answer::Yes);
    clicca("Elimina");
    EXPECT_EQ(avvisi, QStringList({"Impossibile eliminare il contatto: è la controparte di un "
                                   "documento!",
                                   "Impossibile eliminare il contatto: è la controparte di 2 "
                                   "documenti!"}));
    // The documents are counted before the user is asked: neither refusal showed a question.
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_EQ(contatti(), 4);

    // A contact without documents is deleted as usual.
    harness::pressGridKey(finestra->griglia(), Qt::Key_Down);
    seam.answer(kit::Answer::Yes);
    clicca("Elimina");
    // The only question of the whole test, the one for Rossi.
    EXPECT_EQ(seam.messages.size(), 1u);
    EXPECT_TRUE(contatto("Rossi Mario").isEmpty());
    EXPECT_TRUE(reports.isEmpty());
}

// A write the database refuses is reported and leaves everything as it was.
TEST_F(FinestraAnagrafica, FailedSaveIsReportedAndKeepsStateAndFields)
{
    quattroContatti();
    // From here on the database aborts each insert and update of a contact with the text
    // "bloccato". The triggers come after quattroContatti, whose inserts they would stop as well.
    db.exec("CREATE TRIGGER no_insert BEFORE INSERT ON [Elenco Contatti] "
            "BEGIN SELECT RAISE(ABORT, 'bloccato'); END;"
            "CREATE TRIGGER no_update BEFORE UPDATE ON [Elenco Contatti] "
            "BEGIN SELECT RAISE(ABORT, 'bloccato'); END;");
    apri();
    // The update is tried before the insert, so that the window is still browsing in the first
    // round.
    for (const bool nuovo : {false, true}) {
        SCOPED_TRACE(nuovo ? "insert" : "update");
        reports.clear();
        avvisi.clear();
        if (nuovo) {
            clicca("Nuovo");
            harness::typeText(finestra->campo(1), "Gamma");
        }
        scrivi(9, "Svizzera");
        // Taken after typing and before "Salva": a failed save must leave this very text in the
        // boxes.
        const QStringList prima = pannello();
        clicca("Salva");
        ASSERT_EQ(reports.size(), 1);
        // The report has to name the procedure that failed, and on the next line the database's
        // own message.
        EXPECT_TRUE(reports[0].contains("Procedure         : Anagrafica.Salva Contatto\r\n"));
        EXPECT_TRUE(reports[0].contains("bloccato"));
        EXPECT_EQ(avvisi, QStringList{"Contatto non aggiornato!"});
        EXPECT_EQ(finestra->inInserimento(), nuovo);
        EXPECT_EQ(pannello(), prima);
    }
    EXPECT_EQ(contatti(), 4);
    // Position 8 is the country: "Svizzera" was shown on screen but not stored.
    EXPECT_EQ(contatto("Alfa Spa")[8], "");
}

// A box's length limits typing only: stored texts longer than it are shown and
// saved whole; a text longer than its column is refused before anything is written.
TEST_F(FinestraAnagrafica, LongStoredTextsAreKeptWholeAndOverlongOnesRefused)
{
    // 60 characters where the name box lets 50 be typed; the town has 34 against a limit of 30.
    const QString nome = QString(60, QLatin1Char('N'));
    const QString citta = QString::fromUtf8("San Valentino in Abruzzo Citeriore");
    aggiungi({nome, "Cliente", "", "", "", citta, "PE", "65020", "", "", "", "", ""});
    apri();
    EXPECT_EQ(campo(1), nome);
    EXPECT_EQ(campo(5), citta);
    // Changes another column, so that the save writes the two long texts back as the boxes hold
    // them; a box that cut them would shorten the stored ones.
    scrivi(9, "Italia");
    clicca("Salva");
    EXPECT_EQ(avvisi.last(), Aggiornato);
    EXPECT_EQ(contatto(nome).mid(5, 1), QStringList{citta});
    EXPECT_EQ(contatto(nome)[8], "Italia");

    // The window opened again shows what was saved, whole.
    host.reset();
    apri();
    EXPECT_EQ(campo(1), nome);
    EXPECT_EQ(campo(5), citta);

    // A telephone box takes 50 characters, the column 30.
    avvisi.clear();
    // 40 characters: the box takes them, the column doesn't, so the check at saving is the one
    // that refuses.
    const QString telefono = QString(40, QLatin1Char('1'));
    scrivi(11, telefono);
    EXPECT_EQ(campo(11), telefono);
    clicca("Salva");
    EXPECT_EQ(avvisi, QStringList{"Il campo \"Telefono\" può contenere al massimo 30 caratteri "
                                  "(ora ne contiene 40): il salvataggio non è stato eseguito"});
    EXPECT_TRUE(finestra->campo(11)->hasFocus());
    EXPECT_EQ(campo(11), telefono);
    // Nothing was written, not even the part that would have fitted.
    EXPECT_EQ(contatto(nome)[10], "");
    EXPECT_TRUE(reports.isEmpty());
}

// Closed while a contact is being entered, the window opens again as new.
TEST_F(FinestraAnagrafica, ReopenedWindowStartsBrowsingTheWholeList)
{
    quattroContatti();
    apri();
    ASSERT_TRUE(harness::pickComboItem(finestra->toolbar(), "Tipo", "Fornitore"));
    clicca("Nuovo");
    harness::typeText(finestra->campo(1), "Perso");
    // Closing drops the entry without a question, as the empty list of questions shows below.
    finestra->subWindow()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(finestra->isLoaded());
    EXPECT_TRUE(seam.messages.empty());

    // The same object is shown again, not a new one, so what was left from before (mode, filter,
    // typed text) must be reset by the window itself.
    harness::openWindow(finestra);
    EXPECT_FALSE(finestra->inInserimento());
    EXPECT_EQ(didascalia(), "Contatti 4");
    EXPECT_EQ(campo(1), "Alfa Spa");
    // The supplier filter is gone from the tool as well as from the list, which counts 4 again.
    EXPECT_EQ(finestra->toolbar()->tool("Tipo")->text(), "");
    EXPECT_EQ(contatti(), 4);
}

} // namespace
