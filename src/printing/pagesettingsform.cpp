/*
 * Builds millimetre spin boxes and an orientation combo that show a report page's set-up and copy
 * it back. load fills the fields with m_loading set, so their change signals are not passed on;
 * after that, any change to a field emits edited. applyTo writes back only the values that differ
 * from what the page held, so rounding to two decimals does not alter the page. The orientation
 * items are renamed whenever the width or the height changes.
 */
#include "printing/pagesettingsform.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace printing {

namespace {

// The paper size a page takes when its width or height is set by hand.
constexpr int customPaperCode = 256;

// Millimetres as a person writes them: "0", "10", "12.5", never "0.00".
class MillimetreBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // Trailing zeros and a bare point are stripped only when a point exists: 12.50 shows as 12.5
    // and 10.00 as 10, while 100 without decimals keeps its zeros.
    QString textFromValue(double value) const override {
        QString text = QString::number(value, 'f', decimals());
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        // A tiny negative value formats as "-0.00", which the stripping leaves as "-0".
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
};

QString shapeOf(double widthMm, double heightMm) {
    // A square sheet counts as 纵向, since its width is not greater than its height.
    return widthMm > heightMm ? QStringLiteral("横向") : QStringLiteral("纵向");
}

// A value shown and left as it is keeps the page's full precision.
void takeShown(double& mm, const QDoubleSpinBox* box) {
    // A difference under 0.005 mm is below what two decimals show. A page width of 210.0016 is
    // shown as 210.00, and left as shown, it stays 210.0016.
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
    // This is not gated by m_loading, so the labels also follow a loaded sheet.
    for (QDoubleSpinBox* box : {m_paperWidth, m_paperHeight})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { nameOrientations(); });
    nameOrientations();
}

void PageSettingsForm::nameOrientations() {
    const double width = m_paperWidth->value(), height = m_paperHeight->value();
    QString asItStands = shapeOf(width, height), turned = shapeOf(height, width);
    // Both shapes read the same for a square, so the second choice is marked as turned to tell
    // them apart.
    if (asItStands == turned) // a square sheet
        turned += QStringLiteral("（旋转）");
    m_orientation->setItemText(0, asItStands);
    m_orientation->setItemText(1, turned);
}

QDoubleSpinBox* PageSettingsForm::millimetres(const QString& name, double minimum) {
    auto* box = new MillimetreBox(this);
    // Unprefixed names get a lowercase first letter: PaperWidth becomes paperWidth.
    box->setObjectName(m_prefix.isEmpty() ? name.left(1).toLower() + name.mid(1) : m_prefix + name);
    box->setDecimals(2);
    box->setRange(minimum, 2000);
    box->setSuffix(QStringLiteral(" mm"));
    // The value, and so edited, changes only when typing is finished rather than at each key.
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
    // Only a real change of width or height makes the paper custom; orientation leaves the paper
    // code alone.
    if (page.paperWidthMm != width || page.paperHeightMm != height)
        page.paperCode = customPaperCode;
    page.landscape = m_orientation->currentIndex() == 1;
    takeShown(page.marginLeftMm, m_marginLeft);
    takeShown(page.marginTopMm, m_marginTop);
    takeShown(page.marginRightMm, m_marginRight);
    takeShown(page.marginBottomMm, m_marginBottom);
}

} // namespace printing
