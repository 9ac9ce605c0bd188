/*
 * Checks and quotes texts before they go into SQL statements or into the store. quoted doubles
 * single quotes, and isPlainNumberLiteral scans a number by hand with a single index.
 * invisibleCharacter reports the first hidden or direction-changing character, and isStorableText
 * checks the UTF-16 code units.
 */
#include "store/literals.h"

namespace store {

QString quoted(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// " -1.5e+3 " and ".5" pass, while "." and "1e" fail. With wholeNumber, "1.5" fails because the
// point is left unread. Only the space character counts as a blank, so a tab fails.
bool isPlainNumberLiteral(const QString& text, bool wholeNumber) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto digit = [&](qsizetype at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    while (i < n && text[i] == u' ')
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    while (digit(i)) {
        ++i;
        ++digits;
    }
    if (!wholeNumber && i < n && text[i] == u'.') {
        ++i;
        while (digit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (!wholeNumber && i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    while (i < n && text[i] == u' ')
        ++i;
    return i == n;
}

QString invisibleCharacter(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x200b && u <= 0x200f) || (u >= 0x202a && u <= 0x202e) ||
            (u >= 0x2066 && u <= 0x2069) || u == 0xfeff)
            return QStringLiteral("U+%1").arg(int(u), 4, 16, QLatin1Char('0')).toUpper();
    }
    return {};
}

bool isStorableText(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A low surrogate is accepted only when the ++i after a high surrogate skips it. A lone
        // low surrogate reaches the check below and fails.
        const char16_t c = text[i].unicode();
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
            return false;
        if (QChar::isLowSurrogate(c))
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace store
