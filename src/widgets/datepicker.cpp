/*
 * Extends QDateEdit so that Tab leaves the widget and eight digits typed in a row set the whole
 * date. m_typed collects the digits of one run: focusInEvent and mousePressEvent start it afresh,
 * and keyPressEvent appends only after the base class has handled the key. The editor's own
 * section typing therefore still happens, and the run overrides it only once eight digits are in.
 */
#include "widgets/datepicker.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace widgets {

const QString DatePicker::displayPattern = QStringLiteral("yyyy年MM月dd日");

DatePicker::DatePicker(const QString& name, QWidget* parent) : QDateEdit(parent) {
    setObjectName(name);
    setDisplayFormat(displayPattern);
    setCalendarPopup(true);
}

// Skips QDateTimeEdit's handling, which would step between the date's sections, and uses the plain
// widget focus chain instead.
bool DatePicker::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

QString misorderedRange(const QDate& from, const QDate& to) {
    if (from <= to)
        return {};
    return QStringLiteral("开始日期 %1 晚于结束日期 %2，请改正日期范围")
        .arg(from.toString(DatePicker::displayPattern), to.toString(DatePicker::displayPattern));
}

void DatePicker::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    m_typed.clear();
    // Entered from either side by the keyboard, the year is first to type.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        setSelectedSection(YearSection);
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
    m_typed.clear();
    QDateEdit::mousePressEvent(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    QDateEdit::keyPressEvent(event);
    // A key with no text, or with several characters, ends the run.
    if (text.size() != 1) {
        m_typed.clear();
        return;
    }
    if (!text.front().isDigit()) {
        // Separators between the parts keep the digits typed so far.
        if (!QStringLiteral("-./年月日 ").contains(text))
            m_typed.clear();
        return;
    }
    m_typed += text;
    // Typing 2026-12-11 keeps one run, "20261211", read as 11 December 2026. An impossible date
    // such as 20261341 is invalid and ignored, and m_typed is emptied either way, so the next
    // eight digits start over.
    if (m_typed.size() < 8)
        return;
    const QDate typed = QDate::fromString(m_typed, QStringLiteral("yyyyMMdd"));
    m_typed.clear();
    if (typed.isValid() && typed != date())
        setDate(typed);
}

} // namespace widgets
