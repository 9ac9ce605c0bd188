#include "records/settingspage.h"

#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/guard.h"

#include <QPushButton>

namespace records {

const QString SettingsPage::clearQuestion =
    QStringLiteral("数据清空后将无法找回,确定要清空所有数据吗?");

SettingsPage::SettingsPage(RunCommand runCommand, QWidget* parent)
    : widgets::Page(QStringLiteral("ts5"), parent), m_runCommand(std::move(runCommand)) {
    m_btndel = widgets::placeButton(this, QStringLiteral("btndel"), QStringLiteral("清空数据"), 22,
                                    17, 155, 31);
    m_btnReport = widgets::placeButton(this, QStringLiteral("btnReport"),
                                       QStringLiteral("报表设计（门诊）"), 22, 65, 155, 31);
    m_btnReportZY = widgets::placeButton(this, QStringLiteral("btnReportZY"),
                                         QStringLiteral("报表设计（住院）"), 22, 113, 155, 31);
    setTabOrder(m_btndel, m_btnReport);
    setTabOrder(m_btnReport, m_btnReportZY);
    connect(m_btndel, &QPushButton::clicked, this, widgets::guard([this] { btndelClick(); }));
}

void SettingsPage::btndelClick() {
    if (widgets::askYesNo(clearQuestion, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    m_runCommand(QStringLiteral("delete from tmz"));
    m_runCommand(QStringLiteral("delete from tzy"));
    m_runCommand(QStringLiteral("update tnum set num=1"));
}

} // namespace records
