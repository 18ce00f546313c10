/*
 * Exercises error reports, critical boxes, popup notices and the installation settings, with real
 * Qt widgets on a real screen. The fixture sends message boxes to a recorder, so no test waits for
 * a user, and puts a known word on the clipboard, which shows whether a call has touched it. The
 * notice tests act through the alert control, then read process-wide lists of recent and open
 * notices and measure the windows themselves. The last test has no fixture: it writes a settings
 * file in a temporary directory and checks which values come from it and which fall back to a
 * default.
 */
#include "core/gestioneerrore.h"
#include "core/installazione.h"
#include "core/sharedform.h"
#include "core/sharedform_ui.h"

#include "platform/base/apppaths.h"
#include "platform/db/dberror.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/popup.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Answers every box with OK and keeps what it was asked.
class RecordingSeam : public kit::DialogSeam
{
public:
    // Returns without opening a window, so the reporting call finishes inside the test. The
    // request is copied into the list and can be examined after the call that built it has
    // returned.
    kit::Answer message(const kit::MessageRequest &request) override
    {
        messages.append(request);
        // The report has put its text on the clipboard before the box shows.
        clipboardAtBox.append(QGuiApplication::clipboard()->text());
        return kit::Answer::Ok;
    }
    // Input and file requests get an empty reply at once and leave no record, so a count of
    // messages does not reveal them.
    std::optional<QString> input(const kit::InputRequest &) override { return std::nullopt; }
    QString openFile(const kit::FileRequest &) override { return QString(); }

    QList<kit::MessageRequest> messages;
    // Grows together with messages: the same index in both lists belongs to the same box.
    QStringList clipboardAtBox;
};

class SegnalazioniTest : public ::testing::Test
{
protected:
    // Runs before each test, because the seam, the forum address, the clipboard and the notice
    // list outlive a single test.
    void SetUp() override
    {
        InstallaSegnalazioni();
        kit::setDialogSeam(&seam);
        // golden() ends with this same address, so the two must change together.
        setIndirizzoForum(u"forum.example/quarzel"_s);
        // A marker: tests that expect the clipboard to be left alone compare it with this word.
        QGuiApplication::clipboard()->setText(u"before"_s);
        // Notices recorded by an earlier test would otherwise spoil the counts made on
        // recentNotices().
        kit::PopupAlert::clearRecentNotices();
    }
    void TearDown() override
    {
        // The seam is a member of the fixture, so the global pointer must go before the fixture is
        // destroyed.
        kit::setDialogSeam(nullptr);
        // Notices with long display times are still open here and must close before the visibility
        // check below. Windows local to a test body are already destroyed, so what that check
        // finds was left behind.
        kit::PopupAlert::closeAll();
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    }

    RecordingSeam seam;
};

const QString Rule(96, u'-');

// Builds the expected report independently of the code under test. Lines are joined with CR LF and
// the last one has no line end, which gives nine lines: heading, rule, four fields, rule and two
// closing lines. The comparison is exact, so the padding before each colon and the two blanks
// before the address count.
QString golden(const QString &procedure, const QString &source, const QString &number,
               const QString &description)
{
    return u"Si è verificato un errore.\r\n"_s + Rule + u"\r\n"_s + u"Procedure         : "_s +
           procedure + u"\r\n"_s + u"Error.Source      : "_s + source + u"\r\n"_s +
           u"Error.Number      : "_s + number + u"\r\n"_s + u"Error.Description : "_s +
           description + u"\r\n"_s + Rule + u"\r\n"_s +
           u"Questo messaggio è disponibile adesso negli appunti di Windows\r\n"_s +
           u"Se si desidera, puó comunicarlo ad Velorin tramite il forum:  forum.example/quarzel"_s;
}

TEST_F(SegnalazioniTest, ReportTextHasItsNineLines)
{
    const struct
    {
        QString module, procedure;
        // Signed 32-bit. 0x80004005 is 2147500037 unsigned; less 4294967296 that is -2147467259,
        // the form the report prints.
        int number;
        QString source, description, expected;
    } cases[] = {
        {u"Funzioni"_s, u"X"_s, int(0x80004005u), u"Microsoft OLE DB Provider for ODBC Drivers"_s,
         u"[Microsoft][Driver Manager] Data source name not found"_s,
         golden(u"Funzioni.X"_s, u"Microsoft OLE DB Provider for ODBC Drivers"_s, u"-2147467259"_s,
                u"[Microsoft][Driver Manager] Data source name not found"_s)},
        {u"Funzioni"_s, u"UpgradeDB"_s, db::err::NoSuchTable, u"s"_s, u"d"_s,
         golden(u"Funzioni.UpgradeDB"_s, u"s"_s, u"-2147217865"_s, u"d"_s)},
        {u"Anagrafica"_s, u"Leggi Contatto"_s, 3021, QString(), QString(),
         golden(u"Anagrafica.Leggi Contatto"_s, QString(), u"3021"_s, QString())},
        {QString(), QString(), 0, u"D'Angelo"_s, u"riga\r\naltra"_s,
         golden(u"."_s, u"D'Angelo"_s, u"0"_s, u"riga\r\naltra"_s)},
    };
    // The cases cover blanks and apostrophes, an empty source and description that keep their
    // labels, and an empty module and procedure, of which only the joining dot remains. A line
    // break inside the description passes through unchanged, so that report has more than nine
    // lines.
    for (const auto &c : cases) {
        const QString text =
            TestoGestioneErrore(c.module, c.procedure, c.number, c.source, c.description);
        EXPECT_EQ(text, c.expected);
    }
    const QStringList lines =
        TestoGestioneErrore(u"Funzioni"_s, u"X"_s, int(0x80004005u), QString(), QString())
            .split(u"\r\n"_s);
    // Stops the test here on a wrong count, since the indexing below would otherwise run past the
    // end of the list.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[2], u"Procedure         : Funzioni.X"_s);
    EXPECT_EQ(lines[3], u"Error.Source      : "_s);
    EXPECT_EQ(lines[4], u"Error.Number      : -2147467259"_s);
    EXPECT_EQ(lines[5], u"Error.Description : "_s);
}

TEST_F(SegnalazioniTest, ReportGoesToClipboardAndToCriticalBox)
{
    // The exception supplies number, description and source in that order, while the report prints
    // the source first and the description last.
    GestioneErrore(u"Funzioni"_s, u"X"_s,
                   db::DbError(db::err::Fail, u"unable to open database file"_s, u"odbc"_s));
    ASSERT_EQ(seam.messages.size(), 1);
    const kit::MessageRequest &box = seam.messages.first();
    EXPECT_EQ(box.title, u"Errore"_s);
    EXPECT_EQ(box.icon, kit::Icon::Critical);
    EXPECT_EQ(box.buttons, kit::Buttons::Ok);
    EXPECT_EQ(box.text, golden(u"Funzioni.X"_s, u"odbc"_s, u"-2147467259"_s,
                               u"unable to open database file"_s));
    EXPECT_EQ(seam.clipboardAtBox.first(), box.text);
    // The text is still there after the box has been answered, so the user can paste it later.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), box.text);
    EXPECT_TRUE(box.text.endsWith(u"forum.example/quarzel"_s));
}

TEST_F(SegnalazioniTest, CriticalBoxShowsTheDescription)
{
    // With a title given, the box uses it; the second call leaves it out and gets the
    // application's title.
    MostraErroreCritico(u"Division by zero"_s, u"Euro Conversion Error"_s);
    MostraErroreCritico(u"File non trovato"_s);
    ASSERT_EQ(seam.messages.size(), 2);
    EXPECT_EQ(seam.messages[0].title, u"Euro Conversion Error"_s);
    EXPECT_EQ(seam.messages[0].text, u"Division by zero"_s);
    EXPECT_EQ(seam.messages[0].icon, kit::Icon::Critical);
    EXPECT_EQ(seam.messages[1].title, kit::applicationTitle());
    // Unlike GestioneErrore, this route leaves the clipboard alone.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
}

TEST_F(SegnalazioniTest, PopupModes)
{
    kit::PopupAlert &alert = SharedForm::Alert();
    // The time is given in seconds and kept in milliseconds: 10 becomes 10000.
    SharedForm::ShowPopUpMessage(u"Documento salvato"_s, 10, 0);
    EXPECT_EQ(alert.DisplayTime(), 10000);
    SharedForm::ShowPopUpMessage(u"Seleziona un report!"_s, 3, 2);
    // 3,000,000 s do not fit a 32-bit count of milliseconds: the time stays.
    SharedForm::ShowPopUpMessage(u"troppo"_s, 3000000, 0);
    // The lower limit works the same way: -3,000,000 s would be -3,000,000,000 ms, below the
    // 32-bit minimum of -2,147,483,648. Both calls therefore show their notice with the 3000 ms
    // set by the call before them.
    SharedForm::ShowPopUpMessage(u"meno"_s, -3000000, 2);
    // Modes outside 0 to 2 show nothing, so six calls leave four notices.
    SharedForm::ShowPopUpMessage(u"niente"_s, 10, 3);
    SharedForm::ShowPopUpMessage(u"niente"_s, 10, -1);

    const QList<kit::PopupNotice> shown = kit::PopupAlert::recentNotices();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].text, u"Documento salvato"_s);
    EXPECT_EQ(shown[0].displayTime, 10000);
    EXPECT_FALSE(shown[0].bold);
    EXPECT_EQ(shown[1].text, u"Seleziona un report!"_s);
    EXPECT_EQ(shown[1].displayTime, 3000);
    EXPECT_EQ(shown[2].displayTime, 3000);
    EXPECT_EQ(shown[3].displayTime, 3000);
    EXPECT_EQ(kit::PopupAlert::openNotices().size(), 4);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
}

TEST_F(SegnalazioniTest, ErrorNoticeNamesTheForumAndCopiesTheText)
{
    kit::PopupAlert &alert = SharedForm::Alert();
    // A colour other than the red of the error notice, so that the last check can tell a restored
    // style from one left behind.
    alert.setTextColor(QColor(0, 0, 192));
    SharedForm::ShowPopUpMessage(u"testo dell'errore"_s, 10, 1);

    const QList<kit::PopupNotice> shown = kit::PopupAlert::recentNotices();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, u"Please paste the error to forum.example/quarzel"_s);
    // Mode 1 has its own display time: 32000 ms, although the call asked for 10 s.
    EXPECT_EQ(shown[0].displayTime, 32000);
    EXPECT_TRUE(shown[0].bold);
    EXPECT_EQ(shown[0].textColor, QColor(255, 0, 0));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"testo dell'errore"_s);
    // The control's own style is back for the next notice.
    EXPECT_FALSE(alert.bold());
    EXPECT_EQ(alert.TextColor(), QColor(0, 0, 192));
}

TEST_F(SegnalazioniTest, NoticeDoesNotTakeTheFocusAndClosesItself)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    // Focus arrives through the window system some time after the request. Without this wait the
    // later focus checks would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }));

    kit::PopupAlert alert;
    alert.setDisplayTime(60000);
    alert.ShowMessage(u"Documento salvato"_s);
    ASSERT_EQ(kit::PopupAlert::openNotices().size(), 1);
    QWidget *notice = kit::PopupAlert::openNotices().first();
    // The attribute keeps the window from being activated when it is shown; the flag on the next
    // line tells the window system not to give it focus later either.
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // A notice that stole the focus would do so only once its events are handled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(QApplication::activeWindow(), &edit);

    // Found by object name, so the notice must keep its timer as a child under this name.
    auto *timer = notice->findChild<QTimer *>(u"PopupNoticeTimer"_s);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 60000);

    // The new time applies to the next notice; the one already open keeps its 60000 ms.
    alert.setDisplayTime(1);
    alert.ShowMessage(u"breve"_s);
    // Two notices are due to be open until the 1 ms one closes. The check after this makes sure
    // that the survivor is the first notice, not merely that one is left.
    EXPECT_TRUE(QTest::qWaitFor([] { return kit::PopupAlert::openNotices().size() == 1; }));
    EXPECT_EQ(kit::PopupAlert::openNotices().first(), notice);
    edit.close();
}

TEST_F(SegnalazioniTest, NoticesStackAndLongTextsStayInside)
{
    kit::PopupAlert alert;
    alert.setDisplayTime(60000);
    alert.ShowMessage(u"Documento salvato"_s);
    QString words;
    // Each word takes 8 characters with its blank, 8000 in all, so this text can wrap at blanks,
    // while the next one has to be broken inside a word.
    for (int i = 0; i < 1000; ++i)
        words += u"parola%1 "_s.arg(i % 10);
    alert.ShowMessage(words.left(10000));
    alert.ShowMessage(QString(10000, u'x')); // one word, no blank to wrap at
    alert.ShowMessage(u"Terminare prima l'altro documento"_s);

    const QList<QWidget *> notices = kit::PopupAlert::openNotices();
    ASSERT_EQ(notices.size(), 4);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (int i = 0; i < notices.size(); ++i) {
        const QRect r = notices[i]->frameGeometry();
        EXPECT_TRUE(screen.contains(r)) << i;
        EXPECT_LE(r.width(), 400) << i;
        EXPECT_LE(r.height(), 300) << i;
        // Comparing each notice with the earlier ones only covers every pair once.
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(r.intersects(notices[j]->frameGeometry())) << i << " over " << j;
        auto *text = notices[i]->findChild<QTextEdit *>();
        ASSERT_NE(text, nullptr);
        // Wrapped to the notice's width: nothing to scroll sideways.
        EXPECT_LE(text->document()->idealWidth(), text->document()->textWidth() + 1) << i;
    }
    // Breaking the long word must be a matter of layout: no character may be added to the text or
    // cut from it.
    EXPECT_EQ(notices[2]->findChild<QTextEdit *>()->toPlainText(), QString(10000, u'x'));
    // A short text takes a one-line notice, no taller than it needs.
    for (const int i : {0, 3}) {
        // The limit follows the notice's own font, so it holds whatever font the platform picks:
        // two line spacings plus 24 pixels of margin.
        const QFontMetrics righe(notices[i]->findChild<QTextEdit *>()->font());
        EXPECT_LE(notices[i]->height(), 2 * righe.lineSpacing() + 24) << i;
    }

    // A notice that closes makes room: the others move down.
    const QPoint third = notices[2]->pos();
    notices[0]->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices[2]->pos() != third; }));
}

TEST_F(SegnalazioniTest, NoticesKeepOffTheActiveWindowsButtons)
{
    // A window over the whole screen with two buttons in its lower right corner,
    // where notices go first, as the instalments' "Immetti" and "Elimina".
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen);
    auto *immetti = new QPushButton(u"Immetti"_s, &window);
    auto *elimina = new QPushButton(u"Elimina"_s, &window);
    // Measured from the right edge, this button spans 260 to 140 pixels and the other 130 to 10,
    // both 30 high and ending 10 above the bottom.
    immetti->setGeometry(window.width() - 260, window.height() - 40, 120, 30);
    elimina->setGeometry(window.width() - 130, window.height() - 40, 120, 30);
    window.show();
    window.activateWindow();
    // The window must be active before the first notice is placed, as the test is about avoiding
    // the active window's buttons.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));

    kit::PopupAlert alert;
    alert.setDisplayTime(60000);
    for (int i = 0; i < 4; ++i)
        alert.ShowMessage(u"Documento salvato"_s);
    const QList<QWidget *> notices = kit::PopupAlert::openNotices();
    ASSERT_EQ(notices.size(), 4);
    for (QWidget *notice : notices) {
        const QRect r = notice->frameGeometry();
        EXPECT_TRUE(screen.contains(r));
        for (QPushButton *button : {immetti, elimina})
            EXPECT_FALSE(r.intersects(QRect(button->mapToGlobal(QPoint()), button->size())))
                << button->text().toStdString();
    }
}

// The grid the user works in, filled in its left part as the instalments
// grid is, and the buttons beside it: notices go where the grid is empty.
TEST_F(SegnalazioniTest, NoticesKeepOffTheCellsOfTheActiveWindowsGrid)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(screen);
    auto *griglia = new QTableWidget(12, 3, &window);
    griglia->setGeometry(0, window.height() / 2, window.width() / 2, window.height() / 2);
    for (int riga = 0; riga < 12; ++riga)
        griglia->setItem(riga, 0, new QTableWidgetItem(u"61,00"_s));
    auto *immetti = new QPushButton(u"Immetti"_s, &window);
    immetti->setGeometry(window.width() - 130, window.height() - 40, 120, 30);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));

    kit::PopupAlert alert;
    alert.setDisplayTime(60000);
    for (int i = 0; i < 3; ++i)
        alert.ShowMessage(u"Prodotto/Servizio salvato"_s);
    const QWidget *celle = griglia->viewport();
    // Bottom edge of the last row, in viewport coordinates. With unscrolled rows of 30 pixels it
    // would be 330 + 30 = 360. Rows can run on below the visible part, hence the qMin below.
    const int fine = griglia->rowViewportPosition(11) + griglia->rowHeight(11);
    // The header's length is the width of all three columns, so cells without an item count as
    // used too; only the space beyond the last row or column is free.
    const QRect usate(celle->mapToGlobal(QPoint()),
                      QSize(griglia->horizontalHeader()->length(), qMin(fine, celle->height())));
    for (QWidget *notice : kit::PopupAlert::openNotices()) {
        const QRect r = notice->frameGeometry();
        EXPECT_TRUE(screen.contains(r));
        EXPECT_FALSE(r.intersects(usate));
        EXPECT_FALSE(r.intersects(QRect(immetti->mapToGlobal(QPoint()), immetti->size())));
    }
}

// A preview opened after the notices: they move off its pages.
TEST_F(SegnalazioniTest, NoticesMoveOffThePagesOfAPreviewOpenedAfterThem)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    kit::PopupAlert alert;
    alert.setDisplayTime(60000);
    // These are placed before the preview exists, so avoiding it takes a later move, not just a
    // good first position.
    alert.ShowMessage(u"Nessun file report trovato per: Fattura"_s);
    alert.ShowMessage(u"Prodotto/Servizio salvato"_s);

    // Over the right half of the screen, where the notices stood.
    QGraphicsView anteprima;
    anteprima.setGeometry(screen.x() + screen.width() / 2, screen.y(), screen.width() / 2,
                          screen.height());
    anteprima.show();
    anteprima.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &anteprima; }));
    const QRect pagine(anteprima.viewport()->mapToGlobal(QPoint()), anteprima.viewport()->size());
    // The move may need several turns of the event loop, so the condition is polled. The count is
    // part of it because none_of is true for an empty list: notices that had closed would
    // otherwise pass.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QList<QWidget *> notices = kit::PopupAlert::openNotices();
        return notices.size() == 2 &&
               std::none_of(notices.cbegin(), notices.cend(), [&](const QWidget *n) {
                   return n->frameGeometry().intersects(pagine);
               });
    }));
}

TEST(Installazione, DefaultsAndTheInstallationFile)
{
    QTemporaryDir dir;
    // The directory is still empty, so the three checks that follow see the built-in values.
    qz::setAppDirForTesting(dir.path());
    EXPECT_EQ(PasswordDatabase(), u"Kp4mVeq"_s);
    EXPECT_FALSE(IndirizzoForum().isEmpty());
    EXPECT_FALSE(IndirizzoWeb().isEmpty());

    QFile file(dir.filePath(u"installazione.ini"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Installazione]\nPasswordDatabase=segreta\nIndirizzoForum=forum.ditta.it\n"
               "IndirizzoWeb=\n");
    file.close();
    // No reload is called after writing the file: the functions pick up its values when they are
    // next called.
    EXPECT_EQ(PasswordDatabase(), u"segreta"_s);
    EXPECT_EQ(IndirizzoForum(), u"forum.ditta.it"_s);
    EXPECT_FALSE(IndirizzoWeb().isEmpty()); // empty: the default

    // Hands the forum address from the file on to the error report, as the next check shows.
    ApplicaImpostazioniInstallazione();
    EXPECT_TRUE(TestoGestioneErrore(u"a"_s, u"b"_s, 1, u"c"_s, u"d"_s)
                    .endsWith(u"il forum:  forum.ditta.it"_s));
    EXPECT_FALSE(TestoGestioneErrore(u"a"_s, u"b"_s, 1, u"c"_s, u"d"_s).contains(u"segreta"_s));
    // The override is process-wide and must not outlast the temporary directory. The forum address
    // set above needs no reset, because the fixture sets its own before each test.
    qz::setAppDirForTesting(QString());
}

} // namespace
