#pragma once

#include "store/chaincheck.h"

#include <QString>

namespace store {

class ReceiptConnection;

// The journal an auditor takes away (docs/ledger.md): every desk with its public key and every
// chain, entry by entry in the order of desk and sequence, one JSON object per line:
//
//   {"type":"journal","format":"CASHIER-JOURNAL 1","exported":"2026-12-13 18:00:00"}
//   {"type":"desk","desk":"…","publickey":"<base64>","host":"…","created":"…","retired":"…"}
//   {"type":"entry","desk":"…","seq":1,"what":"…","kind":"…","id":"…","num":"…","at":"…",
//    "content":"<canonical text>","prev":"<hex>","hash":"<hex>","signature":"<base64>",
//    "seal":"<QR text or empty>"}
//
// Writes it whole or not at all (a temporary file renamed into place); *entries receives the
// number of entries written. The reason in Chinese, naming the file, when it cannot.
QString exportJournal(ReceiptConnection& connection, const QString& path, const QString& exported,
                      qint64* entries = nullptr);

// Checks a journal without any store: every chain as the store's verification checks it (the
// records themselves are not in a journal). A file that is not a journal, or a line that is
// not what the format says, is a fault naming the file and the line.
Verification verifyJournal(const QString& path);

} // namespace store
