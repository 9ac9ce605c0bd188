#include "printing/pagesetupdialog.h"

#include "printing/pagesettingsform.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace printing {

PageSetupDialog::PageSetupDialog(const ReportPage& page, QWidget* parent)
    : QDialog(parent), m_form(new PageSettingsForm(QString(), this)) {
    setObjectName(QStringLiteral("pageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    m_form->load(page);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    layout->addWidget(buttons);
}

ReportPage PageSetupDialog::result(const ReportPage& page) const {
    ReportPage changed = page;
    m_form->applyTo(changed);
    return changed;
}

} // namespace printing
