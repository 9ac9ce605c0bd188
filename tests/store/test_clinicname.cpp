// The clinic's name kept in the store, on every route a desk reaches a store by.
#include "store/clinicname.h"
#include "store/receiptconnection.h"
#include "storeroutes.h"

#include <QTest>

class TestClinicName : public QObject {
    Q_OBJECT
private slots:
    void keptForEveryDesk_data() { everyStoreRoute(); }
    void keptForEveryDesk();
};

// Saved, replaced and cleared through one desk, read by another; a refused name leaves the
// kept one.
void TestClinicName::keptForEveryDesk() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    store::ReceiptConnection desk(place.location()), other(place.location());
    QVERIFY(desk.open());
    QVERIFY(other.open());
    QCOMPARE(store::clinicName(other), QString());
    QCOMPARE(store::saveClinicName(desk, QStringLiteral(" 青山县人民医院 ")), QString());
    QCOMPARE(store::clinicName(other), QStringLiteral("青山县人民医院"));
    QCOMPARE(store::saveClinicName(desk, QStringLiteral("O'Neil 诊所")), QString());
    QCOMPARE(store::clinicName(other), QStringLiteral("O'Neil 诊所"));
    QCOMPARE(store::saveClinicName(desk, QString(41, QChar(0x9662))),
             QStringLiteral("医院名称最长 40 个字"));
    QCOMPARE(store::saveClinicName(desk, QStringLiteral("甲\n乙")),
             QStringLiteral("医院名称含有无法保存的字符"));
    QCOMPARE(store::clinicName(other), QStringLiteral("O'Neil 诊所"));
    QCOMPARE(store::saveClinicName(desk, QString()), QString());
    QCOMPARE(store::clinicName(other), QString());
}

QTEST_MAIN(TestClinicName)
#include "test_clinicname.moc"
