/*
 * Verifies desks' signed ledger chains. desk() records each desk's key. entry() walks each desk's
 * entries in sequence, checking the sequence number, the link column and the time against that
 * desk's running state. It then queues a Job holding the entry, its key, the hash it must link to
 * and an order number. checkJobs runs checkAlone over a batch on up to eight threads. Each fault
 * carries entry index × 8 + slot, so finish() can sort the faults into entry order and check order
 * before handing their text to the Verification.
 */
#include "store/chaincheck.h"

#include "store/deskkey.h"
#include "store/receiptcode.h"

#include <algorithm>
#include <thread>

namespace store {

namespace {

// These 32 zero bytes are what the first entry of a chain links to, and what an empty previous
// hash in a text stands for.
const QByteArray zeroHash(32, '\0');

QString whatName(const QString& what) {
    static const QHash<QString, QString> names{
        {QStringLiteral("receipt"), QStringLiteral("收据")},
        {QStringLiteral("refund"), QStringLiteral("退费")},
        {QStringLiteral("void"), QStringLiteral("作废")},
        {QStringLiteral("reprint"), QStringLiteral("补打")},
        {QStringLiteral("settlement"), QStringLiteral("结账")},
        {QStringLiteral("clear"), QStringLiteral("清空数据")},
        {QStringLiteral("restore"), QStringLiteral("恢复数据")},
        {QStringLiteral("import"), QStringLiteral("导入")},
        {QStringLiteral("key"), QStringLiteral("更换密钥")},
        {QStringLiteral("start"), QStringLiteral("启动")}};
    // A kind not in the table is shown by its own code.
    return names.value(what, what);
}

QString fieldValue(const LedgerEntry& entry, const QString& name) {
    for (const auto& [field, value] : entry.fields)
        if (field == name)
            return value;
    // The first field of that name wins, and a missing field gives the empty text.
    return {};
}

} // namespace

QString recordName(const QString& what, const QString& number) {
    if (what == QLatin1String("void"))
        return QStringLiteral("收据 %1 的作废").arg(number);
    if (what == QLatin1String("refund"))
        return QStringLiteral("退费收据 %1").arg(number);
    if (what == QLatin1String("settlement"))
        return QStringLiteral("结账 %1").arg(number);
    // Every other kind, "receipt" and "reprint" included, is named as a receipt.
    return QStringLiteral("收据 %1").arg(number);
}

QStringList Verification::report() const {
    QStringList lines;
    QStringList counts;
    // Counts are listed in this fixed order, and only for kinds with a count above zero; kinds
    // outside the list still count toward the entries total.
    for (const char* what : {"receipt", "refund", "void", "reprint", "settlement", "clear",
                             "restore", "import", "key", "start"})
        if (const qint64 count = byWhat.value(QLatin1String(what)); count > 0)
            counts << QStringLiteral("%1 %2").arg(whatName(QLatin1String(what))).arg(count);
    lines << QStringLiteral("已检查：收费台 %1 个，账本记录 %2 条（%3）")
                 .arg(desks)
                 .arg(entries)
                 .arg(counts.isEmpty() ? QStringLiteral("无") : counts.join(QStringLiteral("，")));
    if (receiptsChecked > 0)
        lines << QStringLiteral("已核对数据库中的收据 %1 张").arg(receiptsChecked);
    if (unsignedBefore > 0)
        lines << QStringLiteral("启用签名之前的记录 %1 条（没有签名，未核对）").arg(unsignedBefore);
    // Notes come before faults, and the verdict line closes the report.
    lines << notes;
    lines << faults;
    lines << (faults.isEmpty() ? QStringLiteral("校验通过：没有发现问题")
                               : QStringLiteral("校验失败：发现 %1 处问题").arg(faults.size()));
    return lines;
}

void ChainCheck::desk(const DeskRecord& desk) {
    ++m_out.desks;
    // The key is kept even when it fails the check below, so the desk's entries are still checked
    // against it.
    m_keys.insert(desk.id, desk.publicKey);
    // A key that is not 32 bytes, or whose derived id differs from the desk's id, is reported
    // under order m_index × 8, ahead of the faults of the next entry.
    if (desk.publicKey.size() != 32 || DeskKey{desk.publicKey, {}}.id() != desk.id)
        m_faults.emplace_back(m_index * 8,
                              QStringLiteral("收费台 %1：登记的公钥与收费台编号不符").arg(desk.id));
}

namespace {

QString entryFault(const ChainEntry& entry, const QString& what) {
    QString name = QStringLiteral("账本 %1 第 %2 条").arg(entry.desk).arg(entry.sequence);
    if (!entry.number.isEmpty())
        name += QStringLiteral("（%1）").arg(recordName(entry.what, entry.number));
    return QStringLiteral("%1：%2").arg(name, what);
}

// The entries checked at once, split over the cores.
constexpr std::size_t batch = 4096;

} // namespace

void ChainCheck::fault(const ChainEntry& entry, Slot slot, const QString& what) {
    // The order packs the entry index and the slot: entry 3's Link fault (slot 4) sorts as 28. The
    // seven slots fit under 8, so one entry's faults never mingle with the next entry's.
    m_faults.emplace_back(m_index * 8 + slot, entryFault(entry, what));
}

// What an entry's own bytes say, checked on any core: its text read back and against its
// columns, its link inside the text, its hash, its signature, and a receipt's QR code seal.
std::vector<std::pair<qint64, QString>> ChainCheck::checkAlone(const Job& job) {
    std::vector<std::pair<qint64, QString>> faults;
    const ChainEntry& entry = job.entry;
    // Faults here carry the job's own order and go to a local list, since this runs on worker
    // threads and never touches m_faults.
    auto fault = [&](Slot slot, const QString& what) {
        faults.emplace_back(job.order + slot, entryFault(entry, what));
    };
    // If the text cannot be parsed or its columns differ, the link inside it is not checked; the
    // hash, signature and seal checks still run.
    const std::optional<LedgerEntry> text = parseCanonicalText(entry.content);
    if (!text)
        fault(Text, QStringLiteral("签名记录的格式不对"));
    else if (text->desk != entry.desk || text->sequence != entry.sequence ||
             text->what != entry.what || text->kind != entry.kind ||
             text->recordId != entry.recordId || text->number != entry.number ||
             text->moment != entry.moment)
        fault(Text, QStringLiteral("记录的列与签名记录不符"));
    else if ((text->previousHash.isEmpty() ? zeroHash : text->previousHash) != job.previous)
        fault(Link, QStringLiteral("与前一条的链接断开"));
    const QByteArray hash = QByteArray::fromHex(entry.hash.toLatin1());
    if (sha256(entry.content) != hash)
        fault(Hash, QStringLiteral("内容与哈希不符"));
    // The signature is checked over the stored hash, not the recomputed one, so changed content
    // shows as a hash fault while the signature can still pass.
    if (!signatureValid(job.publicKey, hash, QByteArray::fromBase64(entry.signature.toLatin1())))
        fault(Signature, QStringLiteral("签名无效"));
    if (entry.what == QLatin1String("receipt") || entry.what == QLatin1String("refund")) {
        const std::optional<ReceiptCode> code = parseReceiptCode(entry.seal);
        // The QR code must agree with the entry on desk, kind, number and print time. It must also
        // carry the first 8 bytes of the hash the entry links to, match the text's "hj" total when
        // the text parsed, and bear a seal valid under the desk's key.
        if (!code || code->desk != entry.desk || QString::number(code->kind) != entry.kind ||
            code->number != entry.number || code->printed != entry.moment ||
            code->chain != job.previous.left(8) ||
            (text && codeTotal(fieldValue(*text, QStringLiteral("hj"))) != code->total) ||
            !code->sealValid(job.publicKey))
            fault(Seal, QStringLiteral("二维码签名与签名记录不符"));
    }
    return faults;
}

void ChainCheck::checkJobs() {
    // Each job has its own result slot, so each thread writes only its own slots and no lock is
    // needed.
    std::vector<std::vector<std::pair<qint64, QString>>> found(m_jobs.size());
    // hardware_concurrency may return 0, so the thread count is clamped to between 1 and 8.
    const unsigned cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < cores; ++w)
        workers.emplace_back([this, &found, w, cores] {
            // Threads stride through the jobs: with 3 threads, thread 0 takes jobs 0, 3, 6, and so
            // on.
            for (std::size_t i = w; i < m_jobs.size(); i += cores)
                found[i] = checkAlone(m_jobs[i]);
        });
    for (std::thread& worker : workers)
        worker.join();
    // Results are appended in job order, whichever thread finished first.
    for (auto& faults : found)
        for (auto& one : faults)
            m_faults.push_back(std::move(one));
    m_jobs.clear();
}

void ChainCheck::finish() {
    checkJobs();
    // A stable sort keeps faults with equal order in the order they were found, which std::unique
    // then relies on to drop exact repeats.
    std::stable_sort(m_faults.begin(), m_faults.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A broken link is seen both in the columns and in the text: told once.
    m_faults.erase(std::unique(m_faults.begin(), m_faults.end()), m_faults.end());
    for (auto& [order, text] : m_faults)
        m_out.faults << text;
    m_faults.clear();
}

void ChainCheck::entry(const ChainEntry& entry, bool base) {
    if (entry.desk != m_desk) {
        // A new desk restarts the running state: a non-base first entry must be sequence 1 and
        // link to the zero hash. The state follows one desk at a time, so entries must arrive
        // grouped by desk.
        m_desk = entry.desk;
        m_expected = base ? entry.sequence : 1;
        m_previous = zeroHash;
        m_moment.clear();
        // An unregistered desk is reported once, when its first entry arrives; its jobs then carry
        // an empty key.
        if (!m_keys.contains(entry.desk))
            m_faults.emplace_back(m_index * 8,
                                  QStringLiteral("账本 %1：收费台没有登记公钥").arg(entry.desk));
    }
    const QByteArray hash = QByteArray::fromHex(entry.hash.toLatin1());
    // A base entry sets only what the next entry links to and follows; it is not counted or
    // queued.
    if (base) {
        m_expected = entry.sequence + 1;
        m_previous = hash;
        m_moment = entry.moment;
        return;
    }
    // The index is raised first, so this entry's faults sort under the new index × 8.
    ++m_index;
    ++m_out.entries;
    ++m_out.byWhat[entry.what];
    // With 5 expected, 6 reports number 5 missing, 8 reports 5 to 7 missing, and 4 reports a
    // repeat or a step back.
    if (entry.sequence != m_expected)
        fault(entry, Sequence,
              entry.sequence > m_expected
                  ? (entry.sequence - 1 == m_expected
                         ? QStringLiteral("前面缺少第 %1 条").arg(m_expected)
                         : QStringLiteral("前面缺少第 %1 至 %2 条")
                               .arg(m_expected)
                               .arg(entry.sequence - 1))
                  : QStringLiteral("序号重复或倒退（应为第 %1 条）").arg(m_expected));
    if (QByteArray::fromHex(entry.previous.toLatin1()) != m_previous)
        fault(entry, Link, QStringLiteral("与前一条的链接断开"));
    // Moments are compared as strings.
    if (!m_moment.isEmpty() && entry.moment < m_moment)
        fault(entry, Time,
              QStringLiteral("时间早于前一条（%1 在 %2 之后）").arg(entry.moment, m_moment));
    noteEvent(entry);
    m_jobs.push_back({entry, m_keys.value(entry.desk), m_previous, m_index * 8});
    // Pending jobs are checked every batch entries, so memory stays bounded on long chains.
    if (m_jobs.size() >= batch)
        checkJobs();
    // The next expected number follows this entry even when it was out of place, so one gap yields
    // one fault rather than one for each later entry.
    m_expected = entry.sequence + 1;
    m_previous = hash;
    // m_moment keeps the latest time seen, so one early entry does not lower the bar for the
    // entries after it.
    if (entry.moment > m_moment)
        m_moment = entry.moment;
}

// What a reader should know of a restore, a clear, a key change or an import.
void ChainCheck::noteEvent(const ChainEntry& entry) {
    // Only restores, clears, key changes and imports produce a note.
    static const QStringList events{"restore", "clear", "key", "import"};
    if (!events.contains(entry.what))
        return;
    const std::optional<LedgerEntry> text = parseCanonicalText(entry.content);
    if (!text)
        return; // its check names it
    if (entry.what == QLatin1String("restore"))
        m_out.notes << QStringLiteral("%1 恢复了备份 %2（账本 %3 第 %4 条）")
                           .arg(entry.moment, fieldValue(*text, QStringLiteral("backup")),
                                entry.desk)
                           .arg(entry.sequence);
    else if (entry.what == QLatin1String("clear"))
        m_out.notes << QStringLiteral("%1 清空了数据，清空前的备份 %2（账本 %3 第 %4 条）")
                           .arg(entry.moment, fieldValue(*text, QStringLiteral("backup")),
                                entry.desk)
                           .arg(entry.sequence);
    else if (entry.what == QLatin1String("key"))
        m_out.notes << QStringLiteral("%1 %2 更换了密钥，停用 %3")
                           .arg(entry.moment, fieldValue(*text, QStringLiteral("host")),
                                fieldValue(*text, QStringLiteral("replaces")));
    else
        m_out.notes << QStringLiteral("%1 导入了 %2（账本 %3 第 %4 条）")
                           .arg(entry.moment, fieldValue(*text, QStringLiteral("file")), entry.desk)
                           .arg(entry.sequence);
}

} // namespace store
