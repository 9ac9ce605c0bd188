#include "app/serverwatch.h"

#include "receipts/desk.h"
#include "store/receiptconnection.h"
#include "store/serveraddress.h"
#include "widgets/dialogs.h"
#include "widgets/guard.h"

#include <QLabel>
#include <QThread>
#include <memory>

namespace app {

ServerWatch::ServerWatch(receipts::Desk& desk, QLabel* panel, QObject* parent)
    : QObject(parent), m_desk(desk), m_panel(panel) {
    m_timer.setInterval(probeIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, widgets::guard([this] { probe(); }));
    m_desk.connection().setLostHandler([this](bool lost) { lostChanged(lost); });
    lostChanged(m_desk.connection().lost());
}

ServerWatch::~ServerWatch() {
    m_desk.connection().setLostHandler({});
    if (m_probe) {
        m_probe->disconnect(this);
        m_probe->wait();
        delete m_probe;
    }
}

void ServerWatch::lostChanged(bool lost) {
    m_panel->setVisible(lost);
    if (lost) {
        if (!m_timer.isActive())
            m_timer.start();
        return;
    }
    m_timer.stop();
    // Told from inside the statement that succeeded: the lookup runs after it.
    if (m_desk.hasUncertainSave())
        QTimer::singleShot(0, this, widgets::guard([this] { settleUncertainSave(); }));
}

void ServerWatch::probe() {
    if (m_probe ||
        m_desk.connection().location().kind != store::StoreLocation::Kind::PostgresServer)
        return;
    auto answers = std::make_shared<bool>(false);
    m_probe = QThread::create([url = m_desk.connection().location().target, answers] {
        *answers = store::serverAnswers(url);
    });
    connect(m_probe, &QThread::finished, this, widgets::guard([this, answers] {
                m_probe->deleteLater();
                m_probe = nullptr;
                probed(*answers);
            }));
    m_probe->start();
}

void ServerWatch::probed(bool answers) {
    // The desk's own connection is made anew only now, on the window's thread; a statement
    // that meanwhile reconnected it leaves nothing to do.
    if (answers && m_desk.connection().lost())
        m_desk.connection().checkReachable();
}

void ServerWatch::settleUncertainSave() {
    if (const std::optional<receipts::Desk::SettledSave> settled = m_desk.settleUncertainSave())
        widgets::showMessage(settled->text);
}

} // namespace app
