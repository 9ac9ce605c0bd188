/*
 * Rewrites a statement written in SQLite's SQL for the chosen dialect. Every single-quoted literal
 * is first lifted out and replaced by a numbered mark. Regular-expression rules then run on what
 * remains, and the literals are put back by number. Keeping literals apart means no rule can
 * change text inside quotes, while the date rule can still look up which literal a strftime call
 * carries.
 */
#include "store/dialect.h"

#include <QRegularExpression>
#include <QStringList>

namespace store {

namespace {

// The statement with every quoted literal taken out and a mark in its place ("\x01" and its
// number), so that rules never look inside a text; the literals, to put back.
QString withoutLiterals(const QString& statement, QStringList* literals) {
    QString skeleton;
    qsizetype i = 0;
    const qsizetype n = statement.size();
    while (i < n) {
        if (statement[i] != QLatin1Char('\'')) {
            skeleton += statement[i++];
            continue;
        }
        qsizetype end = i + 1;
        for (;;) {
            // An unclosed literal runs to the end of the statement and is taken whole.
            if (end >= n)
                break;
            // Two quotes in a row inside a literal stand for one quote, so the scan goes on past
            // both instead of ending there.
            if (statement[end] == QLatin1Char('\'')) {
                if (end + 1 < n && statement[end + 1] == QLatin1Char('\'')) {
                    end += 2;
                    continue;
                }
                break;
            }
            ++end;
        }
        literals->append(statement.mid(i, end + 1 - i));
        // Each mark is character 1, the literal's index and character 1 again. For example, a='x'
        // and b='y' becomes a=, mark 0, " and b=", mark 1, with 'x' and 'y' kept in literals.
        skeleton += QChar(1) + QString::number(literals->size() - 1) + QChar(1);
        i = end + 1;
    }
    return skeleton;
}

QString withLiterals(const QString& skeleton, const QStringList& literals) {
    static const QRegularExpression mark(QStringLiteral("\\x{0001}(\\d+)\\x{0001}"));
    QString text;
    qsizetype at = 0;
    for (auto it = mark.globalMatch(skeleton); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += skeleton.mid(at, m.capturedStart() - at);
        // value() gives an empty string for an index outside the list instead of failing.
        text += literals.value(m.captured(1).toInt());
        at = m.capturedEnd();
    }
    return text + skeleton.mid(at);
}

} // namespace

QString translateStatement(const QString& statement, Dialect dialect) {
    QStringList literals;
    QString text = withoutLiterals(statement, &literals);
    // SQLite loses only a trailing for update clause; nothing else changes.
    if (dialect == Dialect::Sqlite) {
        static const QRegularExpression forUpdate(QStringLiteral(R"(\s+for update\s*$)"));
        text.remove(forUpdate);
        return withLiterals(text, literals);
    }
    static const QRegularExpression beginImmediate(QStringLiteral(R"(^\s*begin immediate\s*$)"));
    static const QRegularExpression dateText(
        QStringLiteral("strftime\\(\\x{0001}(\\d+)\\x{0001},\\s*([A-Za-z_][A-Za-z0-9_.]*)\\)"));
    static const QRegularExpression like(QStringLiteral("\\blike\\s+(\\x{0001}\\d+\\x{0001})"));
    static const QRegularExpression number(
        QStringLiteral(R"(cast\(([A-Za-z_][A-Za-z0-9_.]*) as integer\))"));
    text.replace(beginImmediate, QStringLiteral("begin"));
    // Only the date pattern the program writes; any other strftime is left to fail.
    for (auto m = dateText.match(text); m.hasMatch();
         m = dateText.match(text, m.capturedStart() + 1)) {
        // A strftime whose literal is any other format is skipped. After each match, replaced or
        // not, the search restarts one character past its start, since a replacement can shorten
        // the text behind it.
        if (literals.value(m.captured(1).toInt()) != QLatin1String("'%Y-%m-%d'"))
            continue;
        text.replace(m.capturedStart(), m.capturedLength(), m.captured(2));
    }
    // The added escape '' is written after the literals were lifted, so it is not itself a mark
    // and passes through withLiterals as it is.
    text.replace(like, QStringLiteral("ilike \\1 escape ''"));
    // Only a plain or dotted column name is matched, so cast(num as integer) becomes
    // cashier_number(num) while casts of expressions stay.
    text.replace(number, QStringLiteral("cashier_number(\\1)"));
    return withLiterals(text, literals);
}

} // namespace store
