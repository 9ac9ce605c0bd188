#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <vector>

// Starts `desks` receipt savers (tests/store/receipt_saver) on the store at `target` (a file,
// a data source's connection string or a server's URL) at the same moment, each saving
// `receiptsEach` receipts, and checks that every one finished without a failed save.
inline void runReceiptSavers(const QString& target, int desks, int receiptsEach) {
    std::vector<std::unique_ptr<QProcess>> running;
    for (int d = 0; d < desks; ++d) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(QCoreApplication::applicationDirPath() + "/receipt_saver",
                              {target, QString::number(receiptsEach)});
    }
    for (const auto& desk : running) {
        QVERIFY(desk->waitForFinished(120000));
        QCOMPARE(desk->readAllStandardError(), QByteArray());
        QCOMPARE(desk->exitCode(), 0);
    }
}
