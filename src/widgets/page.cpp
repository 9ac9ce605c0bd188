/*
 * Defers shown() to a queued call after a non-spontaneous show event; the call checks isVisible
 * again, so a page hidden meanwhile stays silent.
 */
#include "widgets/page.h"

#include <QShowEvent>

namespace widgets {

Page::Page(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
}

void Page::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible())
                    emit shown();
            },
            Qt::QueuedConnection);
    }
}

} // namespace widgets
