#include "widgets/datepicker.h"

namespace widgets {

const QString DatePicker::displayPattern = QStringLiteral("yyyy年MM月dd日");

DatePicker::DatePicker(const QString& name, QWidget* parent) : QDateEdit(parent) {
    setObjectName(name);
    setDisplayFormat(displayPattern);
    setCalendarPopup(true);
}

bool DatePicker::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

} // namespace widgets
