// The preview window opens offscreen, with no printer, and outlives its report.
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "tests/support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Gives each test a table of thirty numbered rows and a report over it, and checks at the end that
// the windows it opened are really gone.
class ReportPreviewWindow : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Works on the list as it was when the loop began, since topLevelWidgets returns a copy;
        // closing a window does not disturb the iteration.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        // A deleteLater waits for an event loop, and none is running here. Sending the deferred
        // deletions by hand makes them happen before the check for leftover windows.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }

    void SetUp() override
    {
        // Builds one script for the table and its thirty rows, so a single exec does it all.
        QString sql = QStringLiteral("CREATE TABLE Righe (N INT);");
        for (int n = 1; n <= 30; ++n)
            sql += QStringLiteral("INSERT INTO Righe VALUES (%1);").arg(n);
        db.exec(sql);
    }

    // Thirty rows of 1000 twips: three pages.
    static std::unique_ptr<Report> threePages()
    {
        // A title of 1000 twips and thirty rows of 1000 make 31000 to place, with a footer of 600
        // on the pages. The tests count on 3 pages, so a change to any of these heights can break
        // them.
        auto r = std::make_unique<Report>(QStringLiteral("Riepilogo IVA..."));
        r->addSection(SectionType::ReportHeader, QString(), 1000)
            .addLabel(QStringLiteral("Titolo"), QRect(0, 0, 5000, 300), QStringLiteral("Titolo"));
        Section &detail = r->addSection(SectionType::Detail, QString(), 1000);
        detail.addField(QStringLiteral("Numero"), QRect(0, 0, 1000, 300), QStringLiteral("N"));
        DataControl &data = detail.addDataControl();
        data.setDataSourceName(QStringLiteral("Quarzel"));
        data.setSource(QStringLiteral("SELECT * FROM Righe ORDER BY N"));
        // This field is bound to no column: its value comes from the PageCount summary, a total
        // that is known only once the pages have been laid out.
        r->addSection(SectionType::PageFooter, QString(), 600)
            .addField(QStringLiteral("Pagine"), QRect(0, 0, 1000, 300))
            .setSummary(Summary::PageCount);
        return r;
    }

    testdb::DeliveredDb db;
};

// Walks through the toolbar actions of a preview, then drops the report underneath it. The report
// is not run beforehand: showPreview leaves it current, with its pages made.
TEST_F(ReportPreviewWindow, OpensWithoutPrinterTitledWithTheCaption)
{
    auto r = threePages();
    ReportPreview *preview = showPreview(*r);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->isModal());
    EXPECT_EQ(preview->windowTitle(), "Riepilogo IVA...");
    EXPECT_TRUE(r->isCurrent());
    ASSERT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(preview->currentPage(), 1);

    preview->action(QStringLiteral("next"))->trigger();
    EXPECT_EQ(preview->currentPage(), 2);
    preview->action(QStringLiteral("last"))->trigger();
    EXPECT_EQ(preview->currentPage(), 3);
    // On the last page "next" has nowhere to go and must leave the page at 3 rather than wrap
    // round or run past the end.
    preview->action(QStringLiteral("next"))->trigger();
    EXPECT_EQ(preview->currentPage(), 3);
    preview->action(QStringLiteral("first"))->trigger();
    EXPECT_EQ(preview->currentPage(), 1);

    const qreal zoom = preview->view()->zoomFactor();
    preview->action(QStringLiteral("zoomIn"))->trigger();
    EXPECT_GT(preview->view()->zoomFactor(), zoom);
    preview->action(QStringLiteral("fitPage"))->trigger();
    EXPECT_EQ(preview->view()->zoomMode(), QPrintPreviewWidget::FitInView);

    // The report can be discarded and made afresh while its preview stays open.
    r.reset();
    // Zooming and repainting now have to work from pages the preview holds itself, because the
    // report it was made from no longer exists.
    preview->action(QStringLiteral("zoomOut"))->trigger();
    preview->view()->updatePreview();
    EXPECT_EQ(preview->pageCount(), 3);
}

// Tells a reused result from a fresh one by comparing what pages() returns before and after each
// show.
TEST_F(ReportPreviewWindow, ShowRunsAgainOnlyWhenTheReportChanged)
{
    auto r = threePages();
    r->run();
    const auto pages = r->pages();
    // Shown right after run() with nothing changed, so the same pages must come back.
    showPreview(*r)->close();
    EXPECT_EQ(r->pages(), pages);
    // Changing a caption is enough to make the laid out pages stale, and the next show has to lay
    // them out again.
    r->label(QStringLiteral("Titolo"))->setCaption(QStringLiteral("Altro titolo"));
    ReportPreview *second = showPreview(*r);
    EXPECT_NE(r->pages(), pages);
    // The title label is the only item of the report header, so it is the first item on the first
    // page.
    EXPECT_EQ(r->pages()->pages[0].items[0].text, "Altro titolo");
    EXPECT_EQ(second->pageCount(), 3);
}

TEST_F(ReportPreviewWindow, OpensWithinTheScreenThePageFittedToTheWidth)
{
    auto r = threePages();
    ReportPreview *preview = showPreview(*r);
    // The available area leaves out panels and docks, and frameGeometry counts the window's frame,
    // so the whole window has to fit and not just its contents.
    const QRect free = preview->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(preview->frameGeometry()))
        << preview->frameGeometry().height() << " in " << free.height();
    EXPECT_GT(preview->height(), free.height() / 2);
    EXPECT_EQ(preview->view()->zoomMode(), QPrintPreviewWidget::FitToWidth);
}

// A page taller than the window: the keys reach its footer.
TEST_F(ReportPreviewWindow, KeysReachTheEndOfASinglePage)
{
    auto r = threePages();
    // The source is narrowed before the first show, so the report is laid out with a single row
    // and gives one page.
    r->dataControl()->setSource(QStringLiteral("SELECT * FROM Righe WHERE N = 1"));
    ReportPreview *preview = showPreview(*r);
    // The scroll range depends on the real window size, so the window has to be exposed before the
    // bar is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    ASSERT_EQ(preview->pageCount(), 1);
    QScrollBar *bar = preview->verticalScrollBar();
    ASSERT_NE(bar, nullptr);
    // Without something to scroll, the checks below would pass while proving nothing.
    ASSERT_GT(bar->maximum(), 0) << "the page fits the window: nothing to reach";
    preview->view()->setFocus();
    // The limit of 20 presses keeps the test from hanging if the key does not move the bar; the
    // comparison after the loop then fails.
    for (int i = 0; i < 20 && bar->value() < bar->maximum(); ++i)
        QTest::keyClick(preview->view(), Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(preview->view(), Qt::Key_Home);
    EXPECT_EQ(bar->value(), bar->minimum());
    QTest::keyClick(preview->view(), Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// Drives a three-page preview by keys alone, from paging to closing it with Escape.
TEST_F(ReportPreviewWindow, KeysPageZoomPrintAndClose)
{
    auto r = threePages();
    ReportPreview *preview = showPreview(*r);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    // The preview takes the keys as it opens.
    EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
    preview->view()->setFocus();
    QWidget *keys = preview->view();

    // PgDn scrolls a screen at a time through the pages, to the end of the
    // last one; PgUp back; End and Home to either end.
    QScrollBar *bar = preview->verticalScrollBar();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i) {
        const int before = bar->value();
        QTest::keyClick(keys, Qt::Key_PageDown);
        // Each press has to move the bar, but by no more than one page step, so no strip of a page
        // is passed over unseen. The assertion also ends the test at once if a press does nothing.
        ASSERT_GT(bar->value(), before);
        ASSERT_LE(bar->value() - before, bar->pageStep());
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(preview->currentPage(), 3);
    QTest::keyClick(keys, Qt::Key_PageUp);
    EXPECT_LT(bar->value(), bar->maximum());
    QTest::keyClick(keys, Qt::Key_Home);
    EXPECT_EQ(bar->value(), bar->minimum());
    EXPECT_EQ(preview->currentPage(), 1);
    QTest::keyClick(keys, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(preview->currentPage(), 3);
    QTest::keyClick(keys, Qt::Key_Home);

    const qreal zoom = preview->view()->zoomFactor();
    QTest::keyClick(keys, Qt::Key_Plus);
    EXPECT_GT(preview->view()->zoomFactor(), zoom);
    // The first minus takes back the plus above; the second one brings the zoom below where it
    // started.
    QTest::keyClick(keys, Qt::Key_Minus);
    QTest::keyClick(keys, Qt::Key_Minus);
    EXPECT_LT(preview->view()->zoomFactor(), zoom);

    // Ctrl+P opens the print dialog (cancelled here as soon as it is up).
    bool printDialog = false;
    // The timer has to be set before the key is sent: the dialog runs its own event loop and the
    // key call does not return until it closes. The zero delay fires inside that loop, when the
    // dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            printDialog = true;
            dialog->close();
        }
    });
    QTest::keyClick(keys, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(printDialog);

    // The keys are the preview's again once the print dialog is gone.
    EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
    QTest::keyClick(preview->view(), Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
}

// The print dialog proposes a file named after the print job, in a folder of
// the user's: a title with "/" in it must still give a file that can be written.
TEST_F(ReportPreviewWindow, PrintingToTheProposedFileWritesIt)
{
    auto r = threePages();
    r->setCaption(QStringLiteral("Fattura 0001/2027"));
    ReportPreview *preview = showPreview(*r);
    EXPECT_EQ(preview->windowTitle(), "Fattura 0001/2027");
    // The window keeps the slash in its title while the print job gets an underscore in its place,
    // since a slash in a file name would mean a folder.
    EXPECT_EQ(preview->printer()->docName(), "Fattura 0001_2027");

    QTemporaryDir cartella;
    const QString proposto = cartella.filePath(preview->printer()->docName() + ".pdf");
    // Qt takes the .pdf ending as a request for PDF output, so no real printer is needed when the
    // dialog is accepted.
    preview->printer()->setOutputFileName(proposto);
    bool accettato = false;
    QTimer::singleShot(0, [&] {
        // The cast matters because accept() belongs to QDialog. If no dialog has come up, the flag
        // stays false and the check after the trigger reports it.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            accettato = true;
            dialog->accept();
        }
    });
    preview->action(QStringLiteral("print"))->trigger();
    EXPECT_TRUE(accettato);
    QFile pdf(proposto);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << proposto.toStdString();
    // The first bytes of the file show that a PDF was written, not merely that an empty file was
    // created.
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
}

} // namespace
