/*
 * Gives PageTabs a private tab bar that keeps each tab width the style computes but forces the
 * height.
 */
#include "widgets/pagetabs.h"

#include <QTabBar>

namespace widgets {

namespace {

class FixedHeightTabBar : public QTabBar {
public:
    explicit FixedHeightTabBar(int height) : m_height(height) {}

protected:
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(m_height);
        return size;
    }
    // The minimum hint is overridden too, so tabs squeezed when the bar runs short of room keep
    // the same height.
    QSize minimumTabSizeHint(int index) const override {
        QSize size = QTabBar::minimumTabSizeHint(index);
        size.setHeight(m_height);
        return size;
    }

private:
    int m_height;
};

} // namespace

PageTabs::PageTabs(int tabHeight, QWidget* parent) : QTabWidget(parent) {
    setTabBar(new FixedHeightTabBar(tabHeight));
}

} // namespace widgets
