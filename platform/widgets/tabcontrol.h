#pragma once

#include <QTabWidget>

namespace kit {

// Tabs, each holding a page of controls. Click is raised after every switch of
// tab, by the user or by the code, with the tab shown before.
class TabControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabControl(QWidget *parent = nullptr);

    int Tab() const { return currentIndex(); }
    void setTab(int tab) { setCurrentIndex(tab); }

signals:
    void Click(int previousTab);

private:
    int m_shown = -1;
};

} // namespace kit
