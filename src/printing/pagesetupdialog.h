#pragma once

#include "printing/desksettings.h"
#include "printing/reportmodel.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace printing {

class PageSettingsForm;

// Paper size, orientation and margins of a report page, in millimetres; given this computer's
// settings of the template, also the printer and the offset it prints with. Accepting a
// set-up that puts objects beyond the paper asks first.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    PageSetupDialog(const ReportPage& page, const DeskPrintSettings* desk,
                    QWidget* parent = nullptr);

    // The page with the settings chosen; its objects are untouched.
    ReportPage result(const ReportPage& page) const;
    // The desk settings with the printer and offset chosen (the given ones without a desk
    // part).
    DeskPrintSettings deskResult(DeskPrintSettings desk) const;

    void accept() override;

private:
    ReportPage m_page;
    PageSettingsForm* m_form;
    QComboBox* m_printer = nullptr;
    QDoubleSpinBox* m_offsetX = nullptr;
    QDoubleSpinBox* m_offsetY = nullptr;
};

} // namespace printing
