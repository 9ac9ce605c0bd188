#pragma once

#include "bulkfill.h"
#include "store/receiptconnection.h"
#include "store/storelocation.h"

#include <QSqlQuery>
#include <QString>

// Fills the receipt store at `path` (laid out if new) with `receipts` inpatient receipts,
// numbered 1 upwards, in one statement, and sets the inpatient counter to the last number.
inline void fillInpatientStore(const QString& path, int receipts) {
    store::ReceiptConnection connection(store::StoreLocation::sqliteFile(path));
    connection.open();
    bulkFill(
        connection.database(), store::Dialect::Sqlite,
        {QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                        "insert into tzy(num,zyh,name,dw,zyrq,cyrq,zyts,cwf,xyf,zcy,zcaoy,jcf,zlf,"
                        "fsf,ssf,hyf,sxf,syf,zhenlf,hlf,qtzl,hj,ysk,yjk,ytk,zffs,jsrq,jsy) select "
                        "printf('%010d',i),'Z'||i,'姓名'||(i%997),'第'||(i%50)||'机械厂',"
                        "'2016-07-01','2016-07-06',5,i%500,12.5,0,0,3,4,5,6,7,8,9,10.25,11,12,"
                        "(i%500)+103.75,5000,(i%500)+103.75,4896.25-(i%500),'现金','2016-07-06',"
                        "'王五' from n")
             .arg(receipts),
         QStringLiteral("update tnum set num=%1 where itype=1").arg(receipts)});
}
