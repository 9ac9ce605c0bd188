/*
 * Builds a page set-up dialog around a PageSettingsForm loaded from the page it is given. Only
 * when desk settings are passed does it add a group with a printer choice and two offset boxes.
 * After the dialog closes, the caller reads the choices back through result and deskResult, and
 * neither of them changes the dialog. accept checks the edited page and the offset with
 * objectsOffPaper before closing, so an OK that would put objects beyond the paper asks first and
 * can leave the dialog open.
 */
#include "printing/pagesetupdialog.h"

#include "printing/pagesettingsform.h"
#include "widgets/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPrinterInfo>
#include <QVBoxLayout>

namespace printing {

namespace {

// Offset box in millimetres from -100 to 100, in half-millimetre steps with one decimal. The value
// is set after the range, so a stored offset outside that range is clamped by QDoubleSpinBox.
QDoubleSpinBox* offsetBox(const QString& name, double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(-100, 100);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

} // namespace

PageSetupDialog::PageSetupDialog(const ReportPage& page, const DeskPrintSettings* desk,
                                 QWidget* parent)
    : QDialog(parent), m_page(page), m_form(new PageSettingsForm(QString(), this)) {
    setObjectName(QStringLiteral("pageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    m_form->load(page);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    if (desk) {
        auto* box = new QGroupBox(QStringLiteral("本机打印（只保存在这台电脑上）"), this);
        auto* form = new QFormLayout(box);
        m_printer = new QComboBox(box);
        m_printer->setObjectName(QStringLiteral("cmbPrinter"));
        // The default entry carries an empty string as its data, so deskResult writes an empty
        // printer name for it.
        m_printer->addItem(QStringLiteral("系统默认打印机"), QString());
        for (const QString& name : QPrinterInfo::availablePrinterNames())
            m_printer->addItem(name, name);
        // A saved printer that is not installed now is still listed and marked unavailable.
        // Opening and accepting the dialog therefore keeps that name instead of switching to the
        // default.
        if (!desk->printerName.isEmpty() && m_printer->findData(desk->printerName) < 0)
            m_printer->addItem(QStringLiteral("%1（不可用）").arg(desk->printerName),
                               desk->printerName);
        // findData gives -1 when no entry matches; the index is clamped to 0, the default entry,
        // in that case.
        m_printer->setCurrentIndex(std::max(0, m_printer->findData(desk->printerName)));
        m_offsetX = offsetBox(QStringLiteral("offsetX"), desk->offsetMm.x(), box);
        m_offsetY = offsetBox(QStringLiteral("offsetY"), desk->offsetMm.y(), box);
        m_offsetX->setToolTip(QStringLiteral("正数向右移动打印内容"));
        m_offsetY->setToolTip(QStringLiteral("正数向下移动打印内容"));
        form->addRow(QStringLiteral("打印机"), m_printer);
        form->addRow(QStringLiteral("水平偏移"), m_offsetX);
        form->addRow(QStringLiteral("垂直偏移"), m_offsetY);
        layout->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Starts from the caller's page, not m_page, so the caller's objects and every field the form does
// not write come through unchanged.
ReportPage PageSetupDialog::result(const ReportPage& page) const {
    ReportPage changed = page;
    m_form->applyTo(changed);
    return changed;
}

// Without the desk group the settings come back untouched. m_offsetX and m_offsetY exist exactly
// when m_printer does.
DeskPrintSettings PageSetupDialog::deskResult(DeskPrintSettings desk) const {
    if (m_printer) {
        desk.printerName = m_printer->currentData().toString();
        desk.offsetMm = QPointF(m_offsetX->value(), m_offsetY->value());
    }
    return desk;
}

void PageSetupDialog::accept() {
    // With no desk group the check uses a zero offset.
    const QPointF offset = m_offsetX ? QPointF(m_offsetX->value(), m_offsetY->value()) : QPointF();
    const QStringList off = objectsOffPaper(result(m_page), offset);
    if (!off.isEmpty()) {
        // At most five names are listed, with a trailing marker when there are more. For example,
        // seven objects off the paper show five names plus the marker, while the count reads 7.
        const QStringList shown = off.mid(0, 5);
        const QString names = shown.join(QStringLiteral("、")) +
                              (off.size() > shown.size() ? QStringLiteral(" 等") : QString());
        // Any answer but Yes returns with the dialog still open and the edits kept, so the margins
        // can be corrected first.
        if (widgets::askYesNo(QStringLiteral("页边距和偏移使 %1 个对象超出纸张：%2。这些对象"
                                             "将打印不全。\n仍然使用这些设置吗？")
                                  .arg(off.size())
                                  .arg(names)) != QMessageBox::Yes)
            return;
    }
    QDialog::accept();
}

} // namespace printing
