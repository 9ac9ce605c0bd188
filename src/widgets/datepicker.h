#pragma once

#include <QDateEdit>

namespace widgets {

// A date picker: shows "yyyy年MM月dd日", holds a date only, opens a calendar. Tab leaves the
// picker for the next control (the arrow keys and the mouse pick the day, month or year part)
// so that Tab and Enter move through a page alike. Eight digits typed in a row ("20261211")
// make the date, whichever part the cashier came into by Tab, Shift+Tab or a click.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(const QString& name, QWidget* parent = nullptr);

    static const QString displayPattern;

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_typed; // the digits typed in a row since the picker was entered
};

// The message for a date range whose start is after its end ("开始日期 … 晚于结束日期 …"), or
// the empty text for a range in order.
QString misorderedRange(const QDate& from, const QDate& to);

} // namespace widgets
