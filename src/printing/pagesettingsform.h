#pragma once

#include "printing/reportmodel.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;

namespace printing {

// The paper size, orientation and margins of a report page in millimetres: the fields the
// page set-up dialog and the designer's property panel share.
class PageSettingsForm : public QWidget {
    Q_OBJECT
public:
    // `namePrefix` goes before each field's objectName: "prop" names the paper width
    // propPaperWidth, no prefix paperWidth.
    explicit PageSettingsForm(const QString& namePrefix, QWidget* parent = nullptr);

    // Shows the settings of a page without reporting an edit.
    void load(const ReportPage& page);

    // Copies the fields into the page; its objects are untouched. A value left as shown keeps
    // the page's full precision; a changed paper size makes the paper a custom one.
    void applyTo(ReportPage& page) const;

signals:
    // The cashier changed a field.
    void edited();

private:
    QDoubleSpinBox* millimetres(const QString& name, double minimum);
    // Names the two choices of 方向 by the shape the sheet takes with each: 191 × 120 mm is
    // 横向 as it stands, 纵向 turned.
    void nameOrientations();

    QString m_prefix;
    bool m_loading = false;
    QDoubleSpinBox* m_paperWidth;
    QDoubleSpinBox* m_paperHeight;
    QComboBox* m_orientation;
    QDoubleSpinBox* m_marginLeft;
    QDoubleSpinBox* m_marginTop;
    QDoubleSpinBox* m_marginRight;
    QDoubleSpinBox* m_marginBottom;
};

} // namespace printing
