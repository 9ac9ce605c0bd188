/*
 * Builds the counter query for a receipt kind, pads a counter into ten-digit receipt text and
 * reads such text back as a number. ReceiptNumbering runs the query through its injected runner,
 * reads the num column of the current row and pads it; when the runner reports a negative result
 * it shows a message instead and returns empty text.
 */
#include "store/numbering.h"

#include <utility>

namespace store {

QString nextNumberStatement(int kind) {
    return QStringLiteral("select num+1 as num from tnum where itype= ") + QString::number(kind);
}

QString padReceiptNumber(const QString& text) {
    // Padding and then replacing every blank also turns any blank inside the text into 0: "42"
    // becomes "        42", then "0000000042".
    QString padded = text.rightJustified(10, QLatin1Char(' '));
    padded.replace(QLatin1Char(' '), QLatin1Char('0'));
    return padded;
}

IntegerConversionError::IntegerConversionError(const QString& text)
    : std::runtime_error(
          QStringLiteral("''%1'' is not a valid integer value").arg(text).toStdString()) {}

qint64 parseReceiptNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && text[i] == QLatin1Char('+'))
        ++i;
    // Counts every remaining character, so eleven characters fail here before any is checked; "
    // +0042" leaves four digits and gives 42.
    const qsizetype digits = n - i;
    if (digits < 1 || digits > receiptNumberDigits)
        throw IntegerConversionError(text);
    qint64 number = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            throw IntegerConversionError(text);
        number = number * 10 + (c - u'0');
    }
    return number;
}

ReceiptNumbering::ReceiptNumbering(RunStatement run, ReadField read, ShowMessage show)
    : m_run(std::move(run)), m_read(std::move(read)), m_show(std::move(show)) {}

QString ReceiptNumbering::next(int kind) const {
    if (m_run(nextNumberStatement(kind), false) < 0) {
        m_show(QStringLiteral("自动编号失败"));
        return {};
    }
    return padReceiptNumber(m_read(QStringLiteral("num")));
}

} // namespace store
