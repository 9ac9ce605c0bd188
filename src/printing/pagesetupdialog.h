#pragma once

#include "printing/reportmodel.h"

#include <QDialog>

namespace printing {

class PageSettingsForm;

// Paper size, orientation and margins of a report page, in millimetres.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const ReportPage& page, QWidget* parent = nullptr);

    // The page with the settings chosen; its objects are untouched.
    ReportPage result(const ReportPage& page) const;

private:
    PageSettingsForm* m_form;
};

} // namespace printing
