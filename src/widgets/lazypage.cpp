#include "widgets/lazypage.h"

#include <QVBoxLayout>

namespace widgets {

LazyPage::LazyPage(const QString& name, std::function<QWidget*()> build, QWidget* parent)
    : QWidget(parent), m_build(std::move(build)) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QWidget* LazyPage::page() {
    if (!m_page) {
        m_page = m_build();
        m_build = nullptr;
        layout()->addWidget(m_page);
        // Built while this page is on screen, it shows at once (and tells it has shown).
        if (isVisible())
            m_page->show();
    }
    return m_page;
}

void LazyPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    page();
}

} // namespace widgets
