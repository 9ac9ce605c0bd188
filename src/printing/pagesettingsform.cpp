#include "printing/pagesettingsform.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace printing {

namespace {

// The paper size a page takes when its width or height is set by hand.
constexpr int customPaperCode = 256;

// A value shown and left as it is keeps the page's full precision.
void takeShown(double& mm, const QDoubleSpinBox* box) {
    if (qAbs(box->value() - mm) >= 0.005)
        mm = box->value();
}

} // namespace

PageSettingsForm::PageSettingsForm(const QString& namePrefix, QWidget* parent)
    : QWidget(parent), m_prefix(namePrefix) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    m_paperWidth = millimetres(QStringLiteral("PaperWidth"), 10);
    m_paperHeight = millimetres(QStringLiteral("PaperHeight"), 10);
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(m_prefix.isEmpty() ? QStringLiteral("orientation")
                                                    : m_prefix + QStringLiteral("Orientation"));
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    m_marginLeft = millimetres(QStringLiteral("MarginLeft"), 0);
    m_marginTop = millimetres(QStringLiteral("MarginTop"), 0);
    m_marginRight = millimetres(QStringLiteral("MarginRight"), 0);
    m_marginBottom = millimetres(QStringLiteral("MarginBottom"), 0);
    form->addRow(QStringLiteral("纸张宽度"), m_paperWidth);
    form->addRow(QStringLiteral("纸张高度"), m_paperHeight);
    form->addRow(QStringLiteral("方向"), m_orientation);
    form->addRow(QStringLiteral("左边距"), m_marginLeft);
    form->addRow(QStringLiteral("上边距"), m_marginTop);
    form->addRow(QStringLiteral("右边距"), m_marginRight);
    form->addRow(QStringLiteral("下边距"), m_marginBottom);

    auto report = [this] {
        if (!m_loading)
            emit edited();
    };
    for (QDoubleSpinBox* box :
         {m_paperWidth, m_paperHeight, m_marginLeft, m_marginTop, m_marginRight, m_marginBottom})
        connect(box, &QDoubleSpinBox::valueChanged, this, report);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, report);
}

QDoubleSpinBox* PageSettingsForm::millimetres(const QString& name, double minimum) {
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(m_prefix.isEmpty() ? name.left(1).toLower() + name.mid(1) : m_prefix + name);
    box->setDecimals(2);
    box->setRange(minimum, 2000);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    return box;
}

void PageSettingsForm::load(const ReportPage& page) {
    m_loading = true;
    m_paperWidth->setValue(page.paperWidthMm);
    m_paperHeight->setValue(page.paperHeightMm);
    m_orientation->setCurrentIndex(page.landscape ? 1 : 0);
    m_marginLeft->setValue(page.marginLeftMm);
    m_marginTop->setValue(page.marginTopMm);
    m_marginRight->setValue(page.marginRightMm);
    m_marginBottom->setValue(page.marginBottomMm);
    m_loading = false;
}

void PageSettingsForm::applyTo(ReportPage& page) const {
    const double width = page.paperWidthMm, height = page.paperHeightMm;
    takeShown(page.paperWidthMm, m_paperWidth);
    takeShown(page.paperHeightMm, m_paperHeight);
    if (page.paperWidthMm != width || page.paperHeightMm != height)
        page.paperCode = customPaperCode;
    page.landscape = m_orientation->currentIndex() == 1;
    takeShown(page.marginLeftMm, m_marginLeft);
    takeShown(page.marginTopMm, m_marginTop);
    takeShown(page.marginRightMm, m_marginRight);
    takeShown(page.marginBottomMm, m_marginBottom);
}

} // namespace printing
