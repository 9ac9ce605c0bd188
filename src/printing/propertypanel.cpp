/*
 * Builds a side panel of editors for the document's selected object and for its page, and keeps
 * them in step with DesignDocument both ways. refresh copies the document into the widgets on each
 * changed or selectionChanged signal. While it runs, m_refreshing stops the widget signals it
 * causes from writing back. Each apply method answers one group of widgets with a single
 * DesignDocument::change on the first selected index. The document then emits changed, which runs
 * refresh again. Widget handlers are wrapped in widgets::guard or widgets::guarded.
 */
#include "printing/propertypanel.h"

#include "printing/designdocument.h"
#include "printing/designedits.h"
#include "printing/pagesettingsform.h"
#include "widgets/dialogs.h"
#include "widgets/guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace printing {

namespace {

// A value shown in millimetres replaces the stored one only when it was changed.
void takeMillimetres(double& units, const QDoubleSpinBox* box) {
    // Compares at half the last shown decimal. A stored 10.004 mm shows as 10.00 and differs by
    // 0.004, so it keeps its stored value, while a typed 10.01 replaces it.
    if (qAbs(box->value() - units / unitsPerMm) >= 0.005)
        units = box->value() * unitsPerMm;
}

// Runs the callback each time the watched object loses focus. It returns false, so the widget
// still gets the event. It is parented to the panel, which owns it.
class FocusOutFilter : public QObject {
public:
    FocusOutFilter(QObject* parent, std::function<void()> onFocusOut)
        : QObject(parent), m_onFocusOut(std::move(onFocusOut)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut)
            widgets::guarded(m_onFocusOut);
        return false;
    }

private:
    std::function<void()> m_onFocusOut;
};

} // namespace

// Keyboard tracking is off, so valueChanged fires once the typing is finished rather than on each
// digit, and each edit makes one change. The special text shows the minimum as blank, which
// refresh uses for no selection.
QDoubleSpinBox* PropertyPanel::millimetres(const QString& name, double minimum) {
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setDecimals(2);
    box->setRange(minimum, 2000);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    box->setSpecialValueText(QStringLiteral(" ")); // the lowest value: nothing selected
    return box;
}

PropertyPanel::PropertyPanel(DesignDocument& document, QWidget* parent)
    : QWidget(parent), m_document(document) {
    setObjectName(QStringLiteral("propertyPanel"));
    auto* layout = new QVBoxLayout(this);

    m_objectBox = new QGroupBox(QStringLiteral("对象"), this);
    auto* form = new QFormLayout(m_objectBox);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("propName"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("propText"));
    m_text->setFixedHeight(64);
    // Position may be 0; width and height start at 0.3 mm, so a size cannot be set to zero here.
    m_left = millimetres(QStringLiteral("propLeft"), 0);
    m_top = millimetres(QStringLiteral("propTop"), 0);
    m_width = millimetres(QStringLiteral("propWidth"), 0.3);
    m_height = millimetres(QStringLiteral("propHeight"), 0.3);
    m_family = new QComboBox(this);
    m_family->setObjectName(QStringLiteral("propFont"));
    m_family->setEditable(true);
    // The fonts installed on this computer; a template's own family stays typed in as it is.
    m_family->addItems(QFontDatabase::families());
    m_pixels = new QSpinBox(this);
    m_pixels->setObjectName(QStringLiteral("propPixels"));
    // The minimum of 1 also shows blank, as with the millimetre boxes.
    m_pixels->setRange(1, 1000);
    m_pixels->setSuffix(QStringLiteral(" px"));
    m_pixels->setKeyboardTracking(false);
    m_pixels->setSpecialValueText(QStringLiteral(" "));
    m_bold = new QCheckBox(QStringLiteral("粗体"), this);
    m_italic = new QCheckBox(QStringLiteral("斜体"), this);
    m_hAlign = new QComboBox(this);
    m_hAlign->setObjectName(QStringLiteral("propHAlign"));
    m_hAlign->addItems({QStringLiteral("左"), QStringLiteral("居中"), QStringLiteral("右")});
    m_vAlign = new QComboBox(this);
    m_vAlign->setObjectName(QStringLiteral("propVAlign"));
    m_vAlign->addItems({QStringLiteral("上"), QStringLiteral("居中"), QStringLiteral("下")});
    m_qrLevel = new QComboBox(this);
    m_qrLevel->setObjectName(QStringLiteral("propQrLevel"));
    // The item order must follow the QrLevel enumerators, because refresh and applyStyle cast the
    // index both ways. The same holds for the two alignment boxes.
    m_qrLevel->addItems({QStringLiteral("L（可恢复 7%）"), QStringLiteral("M（可恢复 15%）"),
                         QStringLiteral("Q（可恢复 25%）"), QStringLiteral("H（可恢复 30%）")});
    m_qrLevel->setToolTip(QStringLiteral("二维码的纠错级别：级别越高，污损后越能识读，图案越密"));
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), this);
    m_shrink = new QCheckBox(QStringLiteral("缩小适应"), this);
    m_shrink->setObjectName(QStringLiteral("propShrink"));
    m_shrink->setToolTip(QStringLiteral("文本超出对象时缩小字体，完整打印"));
    m_frameLeft = new QCheckBox(QStringLiteral("左"), this);
    m_frameTop = new QCheckBox(QStringLiteral("上"), this);
    m_frameRight = new QCheckBox(QStringLiteral("右"), this);
    m_frameBottom = new QCheckBox(QStringLiteral("下"), this);
    auto* styles = new QHBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_wrap);
    styles->addWidget(m_shrink);
    auto* frames = new QHBoxLayout;
    for (QCheckBox* side : {m_frameLeft, m_frameTop, m_frameRight, m_frameBottom})
        frames->addWidget(side);
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("文本"), m_text);
    form->addRow(QStringLiteral("左"), m_left);
    form->addRow(QStringLiteral("上"), m_top);
    form->addRow(QStringLiteral("宽"), m_width);
    form->addRow(QStringLiteral("高"), m_height);
    form->addRow(QStringLiteral("字体"), m_family);
    form->addRow(QStringLiteral("字高"), m_pixels);
    form->addRow(styles);
    form->addRow(QStringLiteral("水平对齐"), m_hAlign);
    form->addRow(QStringLiteral("垂直对齐"), m_vAlign);
    form->addRow(QStringLiteral("边框"), frames);
    form->addRow(QStringLiteral("二维码纠错"), m_qrLevel);
    layout->addWidget(m_objectBox);

    auto* pageBox = new QGroupBox(QStringLiteral("页面"), this);
    auto* pageLayout = new QVBoxLayout(pageBox);
    m_pageSettings = new PageSettingsForm(QStringLiteral("prop"), pageBox);
    pageLayout->addWidget(m_pageSettings);
    layout->addWidget(pageBox);
    layout->addStretch(1);

    // The name is applied on editingFinished rather than per keystroke, so a half-typed name is
    // not checked against the others.
    connect(m_name, &QLineEdit::editingFinished, this, widgets::guard([this] { applyName(); }));
    // The text box commits when it loses focus, not on every keystroke, so typing a text is one
    // undo step.
    m_text->installEventFilter(new FocusOutFilter(this, [this] { commitText(); }));
    for (QDoubleSpinBox* box : {m_left, m_top, m_width, m_height})
        connect(box, &QDoubleSpinBox::valueChanged, this,
                widgets::guard([this] { applyGeometry(); }));
    connect(m_family, &QComboBox::currentTextChanged, this,
            widgets::guard([this] { applyStyle(); }));
    connect(m_pixels, &QSpinBox::valueChanged, this, widgets::guard([this] { applyStyle(); }));
    for (QCheckBox* box :
         {m_bold, m_italic, m_wrap, m_shrink, m_frameLeft, m_frameTop, m_frameRight, m_frameBottom})
        connect(box, &QCheckBox::toggled, this, widgets::guard([this] { applyStyle(); }));
    for (QComboBox* box : {m_hAlign, m_vAlign, m_qrLevel})
        connect(box, &QComboBox::currentIndexChanged, this,
                widgets::guard([this] { applyStyle(); }));
    connect(m_pageSettings, &PageSettingsForm::edited, this,
            widgets::guard([this] { applyPage(); }));

    // Both signals reload the whole panel. A change made here comes back through changed as well.
    connect(&m_document, &DesignDocument::changed, this, &PropertyPanel::refresh);
    connect(&m_document, &DesignDocument::selectionChanged, this, &PropertyPanel::refresh);
    refresh();
}

void PropertyPanel::refresh() {
    // Each setValue, setText or setChecked below fires its widget's signal. The apply methods
    // return early while this is set; without it, refresh would write half-updated widgets back as
    // new undo steps.
    m_refreshing = true;
    const TextObject* o = m_document.selectedObject();
    m_objectBox->setEnabled(o != nullptr);
    if (o) {
        m_name->setText(o->name);
        // The text box is left alone while it has focus, so a refresh caused by another edit does
        // not discard text still being typed.
        if (!m_text->hasFocus())
            m_text->setPlainText(o->text);
        // Stored values are in units. Dividing by unitsPerMm shows millimetres, which
        // takeMillimetres compares against on the way back.
        m_left->setValue(o->left / unitsPerMm);
        m_top->setValue(o->top / unitsPerMm);
        m_width->setValue(o->width / unitsPerMm);
        m_height->setValue(o->height / unitsPerMm);
        m_family->setCurrentText(o->fontFamily);
        m_pixels->setValue(o->fontPixelSize);
        m_bold->setChecked(o->bold);
        m_italic->setChecked(o->italic);
        m_hAlign->setCurrentIndex(int(o->hAlign));
        m_vAlign->setCurrentIndex(int(o->vAlign));
        m_wrap->setChecked(o->wordWrap);
        m_shrink->setChecked(o->shrinkToFit);
        m_frameLeft->setChecked(o->frame.left);
        m_frameTop->setChecked(o->frame.top);
        m_frameRight->setChecked(o->frame.right);
        m_frameBottom->setChecked(o->frame.bottom);
        m_qrLevel->setCurrentIndex(int(o->qrLevel));
        // The QR level is editable only for a QR code object; other kinds still show their stored
        // level.
        m_qrLevel->setEnabled(o->kind == ObjectKind::QrCode);
    } else {
        // Nothing selected: every field of the object shows empty (its lowest value reads as
        // blank) and the box is disabled.
        m_name->clear();
        m_text->clear();
        for (QDoubleSpinBox* box : {m_left, m_top, m_width, m_height})
            box->setValue(box->minimum());
        m_pixels->setValue(m_pixels->minimum());
        m_family->setCurrentText(QString());
    }
    // The page part is reloaded whether or not an object is selected.
    m_pageSettings->load(m_document.page());
    m_refreshing = false;
}

void PropertyPanel::applyName() {
    const TextObject* o = m_document.selectedObject();
    // An unchanged text returns here, which also covers editingFinished firing with the name
    // refresh just set.
    if (m_refreshing || !o || m_name->text() == o->name)
        return;
    const QString name = m_name->text();
    // A refused name, blank or held by another object, is reverted in the box before the message,
    // so the panel shows the stored name again.
    if (!edits::nameIsFree(m_document.report(), o, name)) {
        m_name->setText(o->name);
        widgets::showMessage(name.trimmed().isEmpty()
                                 ? QStringLiteral("对象名称不能为空")
                                 : QStringLiteral("名称 %1 已被另一个对象使用").arg(name));
        return;
    }
    // The index is read before change runs and captured by reference, so the lambda renames only
    // that object.
    const int index = m_document.selection().front();
    m_document.change(QStringLiteral("改名"), [&](ReportPage& page, std::vector<int>&) {
        page.objects[std::size_t(index)].name = name;
    });
}

// Compares with the stored text first, so a focus loss with nothing typed adds no undo step.
void PropertyPanel::commitText() {
    const TextObject* o = m_document.selectedObject();
    if (m_refreshing || !o || m_text->toPlainText() == o->text)
        return;
    const QString text = m_text->toPlainText();
    const int index = m_document.selection().front();
    m_document.change(QStringLiteral("编辑文本"), [&](ReportPage& page, std::vector<int>&) {
        page.objects[std::size_t(index)].text = text;
    });
}

// One change writes all four fields. takeMillimetres leaves any field whose shown value still
// matches untouched, so editing the width does not round the stored left, top or height.
void PropertyPanel::applyGeometry() {
    if (m_refreshing || !m_document.selectedObject())
        return;
    const int index = m_document.selection().front();
    m_document.change(QStringLiteral("位置和大小"), [&](ReportPage& page, std::vector<int>&) {
        TextObject& o = page.objects[std::size_t(index)];
        takeMillimetres(o.left, m_left);
        takeMillimetres(o.top, m_top);
        takeMillimetres(o.width, m_width);
        takeMillimetres(o.height, m_height);
    });
}

// Every style field is written from its widget at once, whichever widget fired. This is correct
// because refresh loaded all of them from the same object.
void PropertyPanel::applyStyle() {
    if (m_refreshing || !m_document.selectedObject())
        return;
    const int index = m_document.selection().front();
    m_document.change(QStringLiteral("格式"), [&](ReportPage& page, std::vector<int>&) {
        TextObject& o = page.objects[std::size_t(index)];
        // A blank family keeps the stored one, so clearing the combo's text never empties an
        // object's font; a non-blank one is stored trimmed.
        if (!m_family->currentText().trimmed().isEmpty())
            o.fontFamily = m_family->currentText().trimmed();
        o.fontPixelSize = m_pixels->value();
        o.bold = m_bold->isChecked();
        o.qrLevel = QrLevel(m_qrLevel->currentIndex());
        o.italic = m_italic->isChecked();
        o.hAlign = HAlign(m_hAlign->currentIndex());
        o.vAlign = VAlign(m_vAlign->currentIndex());
        o.wordWrap = m_wrap->isChecked();
        o.shrinkToFit = m_shrink->isChecked();
        o.frame.left = m_frameLeft->isChecked();
        o.frame.top = m_frameTop->isChecked();
        o.frame.right = m_frameRight->isChecked();
        o.frame.bottom = m_frameBottom->isChecked();
    });
}

// No selection is needed; the form writes its settings into the page that change passes in.
void PropertyPanel::applyPage() {
    if (m_refreshing)
        return;
    m_document.change(QStringLiteral("页面设置"),
                      [&](ReportPage& page, std::vector<int>&) { m_pageSettings->applyTo(page); });
}

} // namespace printing
