/*
 * Builds the SQL that lays out a store the way the program did before stores carried a version,
 * for either SQLite or PostgreSQL, and fills it with a fixed set of old receipts.
 * unversionedLayout gives the tables, plus the indexes and the void and reprint tables unless
 * bare. oldReceipts gives rows that fit that layout. layOutUnversioned runs both lists, in that
 * order, through a StoreRoute. Both calls need the same bare flag, because the non-bare rows write
 * to tables that only the non-bare layout creates.
 */
#pragma once

#include "storeroutes.h"

#include <QStringList>

// Stores as earlier versions of the program laid them out, for the tests that open them.

// The layout of every store before versions, as the program laid it out then: the tables,
// then what each open added in place. A "bare" store is one from before the indexes, voids
// and reprints.
inline QStringList unversionedLayout(StoreRoute::Kind route, bool bare) {
    // PostgreSQL takes bigserial keys and a bigint counter where the SQLite layout below uses
    // autoincrement and plain integer.
    if (route == StoreRoute::Postgres) {
        QStringList statements{
            "create table tmz(id bigserial primary key,num text, name text, operdate text,"
            "zyf numeric, xyf numeric, tszxf numeric, hyzjf numeric, czzsf numeric,"
            "ssf numeric, qtf numeric, hj numeric)",
            "create table tzy(id bigserial primary key,num text, zyh text, name text, dw text, "
            "zyrq text, cyrq text, zyts integer,cwf numeric, xyf numeric, zcy numeric, "
            "zcaoy numeric, jcf numeric, zlf numeric,fsf numeric, ssf numeric, hyf numeric, "
            "sxf numeric, syf numeric, zhenlf numeric,hlf numeric, qtzl numeric, hj numeric, "
            "ysk numeric, yjk numeric, ytk numeric,zffs text, jsrq text, jsy text)",
            "create table tnum(itype integer primary key, num bigint)",
            "insert into tnum(itype,num) values(0,0)", "insert into tnum(itype,num) values(1,0)"};
        // The function yields a bigint only for optional spaces, an optional sign and 1 to 18
        // digits, so '0000000002' gives 2 and 'x' gives null instead of a cast error. Eighteen
        // digits always fits in a bigint. It is declared immutable because PostgreSQL indexes only
        // immutable expressions.
        if (!bare)
            statements
                << "create or replace function cashier_number(text) returns bigint language sql "
                   "immutable as $$ select case when $1 ~ '^ *[+-]?[0-9]{1,18}$' then "
                   "trim($1)::bigint end $$"
                << "create index tmz_number on tmz(cashier_number(num))"
                << "create index tzy_number on tzy(cashier_number(num))"
                << "create table tvoid(id bigserial primary key,itype integer not null, receipt "
                   "bigint not null, num text, reason text not null,voided text not null, "
                   "unique(itype, receipt))"
                << "create table treprint(id bigserial primary key,itype integer not null, "
                   "receipt bigint not null, num text, printed text not null)";
        return statements;
    }
    // The SQLite layout has the same columns, with an autoincrement key and an integer counter.
    QStringList statements{
        "create table tmz(id integer primary key autoincrement,num text, name text, operdate "
        "text,zyf numeric, xyf numeric, tszxf numeric, hyzjf numeric, czzsf numeric,ssf numeric, "
        "qtf numeric, hj numeric)",
        "create table tzy(id integer primary key autoincrement,num text, zyh text, name text, dw "
        "text, zyrq text, cyrq text, zyts integer,cwf numeric, xyf numeric, zcy numeric, zcaoy "
        "numeric, jcf numeric, zlf numeric,fsf numeric, ssf numeric, hyf numeric, sxf numeric, "
        "syf numeric, zhenlf numeric,hlf numeric, qtzl numeric, hj numeric, ysk numeric, yjk "
        "numeric, ytk numeric,zffs text, jsrq text, jsy text)",
        "create table tnum(itype integer primary key, num integer)",
        "insert into tnum(itype,num) values(0,0)", "insert into tnum(itype,num) values(1,0)"};
    // SQLite indexes the numbers through a plain cast and, unlike the PostgreSQL layout, also
    // indexes tmz by operdate. In tvoid the unique pair allows one row per kind and receipt.
    if (!bare)
        statements << "create index tmz_number on tmz(cast(num as integer))"
                   << "create index tzy_number on tzy(cast(num as integer))"
                   << "create index tmz_operdate on tmz(operdate)"
                   << "create table tvoid(id integer primary key autoincrement,itype integer not "
                      "null, receipt integer not null, num text, reason text not null,voided text "
                      "not null, unique(itype, receipt))"
                   << "create table treprint(id integer primary key autoincrement,itype integer "
                      "not null, receipt integer not null, num text, printed text not null)";
    return statements;
}

// A day's receipts of both kinds, a void and two reprints; the bare store has no counter row
// for inpatients (it is seeded from the largest number stored).
inline QStringList oldReceipts(bool bare) {
    // The rows test edge cases: a one-cent amount, a thirteen-digit amount with cents, an
    // apostrophe escaped by doubling it, and a zero total. After the inserts the counters are set
    // to the highest numbers stored, 3 for kind 0 and 7 for kind 1, so they match the rows.
    QStringList statements{
        "insert into tmz(num,name,operdate,zyf,xyf,hj) values('0000000001','张三','2026-12-01',"
        "12.5,0.01,12.51)",
        "insert into tmz(num,name,operdate,zyf,hj) values('0000000002','李四','2026-12-01',"
        "9999999999999.99,9999999999999.99)",
        "insert into tmz(num,name,operdate,hj) values('0000000003','O''Brien','2026-12-02',0)",
        "insert into tzy(num,zyh,name,zyrq,cyrq,zyts,cwf,hj,ysk,yjk,ytk,zffs,jsrq,jsy) "
        "values('0000000007','Z1','王五','2026-11-20','2026-12-01',11,300.3,300.3,500,0,199.7,"
        "'现金','2026-12-01','赵六')",
        "update tnum set num=3 where itype=0",
        "update tnum set num=7 where itype=1"};
    // When bare, only the kind 1 counter row is removed. Otherwise the void of receipt 2 and the
    // two reprints go into tables that exist only in the non-bare layout.
    if (bare)
        statements << "delete from tnum where itype=1";
    else
        statements << "insert into tvoid(itype,receipt,num,reason,voided) values(0,2,'0000000002',"
                      "'打错了','2026-12-01 10:00:00')"
                   << "insert into treprint(itype,receipt,num,printed) values(0,1,'0000000001',"
                      "'2026-12-01 10:05:00')"
                   << "insert into treprint(itype,receipt,num,printed) values(1,1,'0000000007',"
                      "'2026-12-01 11:00:00')";
    return statements;
}

// A store laid out as before versions, with its receipts.
inline void layOutUnversioned(StoreRoute& place, bool bare) {
    // QVERIFY returns only from this function, so a failing statement stops the remaining ones,
    // but the calling test carries on unless it checks whether it has failed.
    for (const QString& statement : unversionedLayout(place.kind(), bare) + oldReceipts(bare))
        QVERIFY(place.exec(statement));
}
