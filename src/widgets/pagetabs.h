#pragma once

#include <QTabWidget>

namespace widgets {

// The window's tab widget: every tab `tabHeight` pixels high, whatever the style. (A style
// sheet on the tab widget would do the same but restyle every page below it, which costs
// more than the rest of the start together.)
class PageTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit PageTabs(int tabHeight, QWidget* parent = nullptr);
};

} // namespace widgets
