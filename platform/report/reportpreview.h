#pragma once

#include "pages.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QScrollBar;
class QPrintPreviewWidget;

namespace report {

class Report;

// The preview window of a report: not modal, titled with the report's
// caption, with page navigation, zoom and printing. It keeps its own copy of
// the pages, so it stays usable after the report is discarded or run again.
class ReportPreview : public QMainWindow
{
    Q_OBJECT

public:
    ReportPreview(std::shared_ptr<const Pages> pages, const QString &caption,
                  QWidget *parent = nullptr);
    ~ReportPreview() override;

    const Pages &pages() const { return *m_pages; }
    int pageCount() const;
    int currentPage() const; // 1-based
    void setCurrentPage(int page);
    QPrintPreviewWidget *view() const { return m_view; }
    QPrinter *printer() const { return m_printer.get(); }
    QAction *action(const QString &objectName) const;
    // The scroll bar that moves through the pages.
    QScrollBar *verticalScrollBar() const;

public slots:
    void print();

protected:
    void moveEvent(QMoveEvent *event) override;

private:
    void createActions();
    QMargins frameMargins() const;
    void fitToScreen();
    void updatePageLabel();
    void paintPages(QPrinter *printer);

    std::shared_ptr<const Pages> m_pages;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    bool m_framed = false;
};

// Show: runs the report when it is not current and opens its preview window;
// returns at once. The window deletes itself when closed. When the report's
// layout failed to load, the window shows a page saying why instead.
ReportPreview *showPreview(Report &report, QWidget *parent = nullptr);

} // namespace report
