/*
 * Shows the fee lines a receipt can still refund, lets the cashier lower the amount of each, and
 * takes a required reason. The constructor builds the table from the Refundable, one row per line
 * in its order; amounts() reads the fourth column of each row back as typed text, and confirm()
 * accepts only when receipts::refundRefusal passes those amounts and refundReasonRefusal passes
 * the reason. The dialog keeps a reference to the Refundable, so that object must outlive the
 * dialog.
 */
#include "records/refunddialog.h"

#include "records/receiptactions.h"
#include "store/literals.h"
#include "store/storedvalues.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace records {

namespace {

// The 退费金额 column: the only one made editable, and the one amounts() reads.
constexpr int amountColumn = 3;

} // namespace

QString refundReasonRefusal(const QString& reason) {
    if (reason.isEmpty())
        return QStringLiteral("请填写退费原因");
    if (!store::isStorableText(reason))
        return QStringLiteral("退费原因含有无法保存的字符");
    if (const QString invisible = store::invisibleCharacter(reason); !invisible.isEmpty())
        return QStringLiteral("退费原因含有看不见或改变文字方向的字符（%1）").arg(invisible);
    // A refund reason has the same 200-character limit as a void reason, counted in UTF-16 units.
    if (reason.size() > voidReasonLength)
        return QStringLiteral("退费原因最多 %1 个字").arg(voidReasonLength);
    return {};
}

RefundDialog::RefundDialog(const receipts::ReceiptKind& kind, const QString& number,
                           const receipts::Refundable& what, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), m_what(what) {
    setObjectName(QStringLiteral("dlgrefund"));
    setWindowTitle(QStringLiteral("退费"));
    setModal(true);
    setFont(widgets::uiFont(16));
    resize(520, 480);
    auto* heading = new QLabel(
        QStringLiteral("%1收据 %2 退费").arg(QString::fromUtf8(kind.name), number), this);
    heading->setFont(widgets::uiFont(20, true));

    m_lines = new QTableWidget(int(what.lines.size()), 4, this);
    m_lines->setObjectName(QStringLiteral("grdrefund"));
    m_lines->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("原金额"),
                                        QStringLiteral("可退金额"), QStringLiteral("退费金额")});
    m_lines->verticalHeader()->setVisible(false);
    m_lines->horizontalHeader()->setStretchLastSection(true);
    // Every trigger starts editing, but the flags set below leave only the amount cells of lines
    // with something left editable.
    m_lines->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int r = 0; r < what.lines.size(); ++r) {
        const receipts::RefundLine& line = what.lines[r];
        // The refund amount starts at the whole refundable amount; a line with 12.50 left shows
        // 12.50 in both 可退金额 and 退费金额.
        const QStringList cells{receipts::fieldName(*line.field), store::moneyText(line.held),
                                store::moneyText(line.refundable),
                                store::moneyText(line.refundable)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Only the amount to refund is typed, and only where something is left.
            if (c != amountColumn || line.refundable == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_lines->setItem(r, c, item);
        }
    }
    m_lines->resizeColumnsToContents();

    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("edtrefundreason"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("退费原因："), m_reason);

    auto* ok = new QPushButton(QStringLiteral("确定退费"), this);
    ok->setObjectName(QStringLiteral("btnrefundok"));
    // Neither button is auto-default, so Enter in the reason field does not press one.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnrefundcancel"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_lines, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, widgets::guard([this] { confirm(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_reason->setFocus();
}

// Texts are returned unparsed, one per table row, in the order of the Refundable's lines; parsing
// and checking are left to receipts::refundRefusal and to receipts::storeRefund, which receives
// them.
QStringList RefundDialog::amounts() const {
    QStringList typed;
    for (int r = 0; r < m_lines->rowCount(); ++r)
        typed << m_lines->item(r, amountColumn)->text();
    return typed;
}

QString RefundDialog::reason() const {
    return m_reason->text().trimmed();
}

void RefundDialog::confirm() {
    amounts::Money total = 0;
    // Amounts are checked before the reason and only the first refusal is told; the dialog stays
    // open so it can be corrected.
    QString refusal = receipts::refundRefusal(m_what, amounts(), &total);
    if (refusal.isEmpty())
        refusal = refundReasonRefusal(reason());
    if (!refusal.isEmpty()) {
        widgets::showMessage(refusal);
        return;
    }
    // "确定退费" is the cashier's confirmation: the amounts stand in the dialog.
    accept();
}

} // namespace records
