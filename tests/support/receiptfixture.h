#pragma once

#include "app/mainwindow.h"
#include "modalanswerer.h"
#include "store/storequery.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A search still reading after the moment its click waits opens from the event loop: lets it
// open (or fail) before a test looks at the grid, as a cashier's next look would.
inline void settleSearches(QObject* window) {
    if (!QTest::qWaitFor(
            [window] {
                for (const store::StoreQuery* query : window->findChildren<store::StoreQuery*>())
                    if (query->isOpening())
                        return false;
                return true;
            },
            60000))
        qWarning("a search was still reading after a minute");
}

// The real main window in a temporary working directory (so the shipped templates are
// written beside it) on a new store there, or on the store given, shown and answered by a
// ModalAnswerer.
class ReceiptFixture {
public:
    explicit ReceiptFixture(
        const store::StoreLocation& location = store::StoreLocation::defaultStore())
        : m_previous(QDir::currentPath()) {
        QDir::setCurrent(m_dir.path());
        answerer = std::make_unique<ModalAnswerer>();
        window = std::make_unique<app::TfrmMain>(location);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the main window did not become active");
        QCoreApplication::processEvents();
        // The day's backup, begun once the window is shown, is written before a test goes on.
        window->waitForDailyBackup();
    }
    ~ReceiptFixture() {
        window.reset();
        answerer.reset();
        QDir::setCurrent(m_previous);
    }

    QString storePath() const { return m_dir.filePath("receipts.db"); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QLineEdit* edit(const QString& name) const {
        auto* found = window->findChild<QLineEdit*>(name);
        if (!found)
            qFatal("no field %s", qPrintable(name));
        return found;
    }
    QString text(const QString& name) const { return edit(name)->text(); }
    QString caption(const QString& name) const { return window->findChild<QLabel*>(name)->text(); }
    void choosePage(int index) {
        window->findChild<QTabWidget*>("pgc1")->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }
    // Types into a field key by key, as the cashier does.
    void type(const QString& name, const QString& keys) {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->selectAll();
        if (keys.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, keys);
    }
    void click(const QString& button) {
        QTest::mouseClick(window->findChild<QWidget*>(button), Qt::LeftButton);
        settleSearches(window.get());
    }

    std::unique_ptr<ModalAnswerer> answerer;
    std::unique_ptr<app::TfrmMain> window;

private:
    QString m_previous;
    QTemporaryDir m_dir;
};
