/*
 * Streams files through zstd one buffer-sized block at a time. compressFile and decompressFile
 * each read with QFile and write through QSaveFile, so the target is replaced only when commit
 * succeeds, and any early return leaves it untouched. ReadableBackup uses isCompressedFile's
 * four-byte check to decide whether to decompress at all. It then picks a temporary folder, caps
 * the output at that disk's free space less a margin, and removes the folder in its destructor.
 * Every failure comes back as a Chinese message naming the file, and the empty text means success.
 */
#include "store/compressedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>
#include <zstd.h>

namespace store {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

struct FreeCompressor {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};
struct FreeDecompressor {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

} // namespace

bool isCompressedFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray magic = file.read(4);
    return magic == QByteArray::fromHex("28b52ffd");
}

QString compressFile(const QString& source, const QString& target, int level) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取 %1：%2").arg(shown(source), in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入 %1：%2").arg(shown(target), out.errorString());
    // The custom deleter frees the zstd context on every return path.
    const std::unique_ptr<ZSTD_CCtx, FreeCompressor> context(ZSTD_createCCtx());
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
    std::vector<char> input(ZSTD_CStreamInSize());
    std::vector<char> output(ZSTD_CStreamOutSize());
    for (;;) {
        const qint64 read = in.read(input.data(), qint64(input.size()));
        if (read < 0)
            return QStringLiteral("无法读取 %1：%2").arg(shown(source), in.errorString());
        // A short read marks the last block. A source whose size is an exact multiple of the
        // buffer ends with one more read of zero bytes, which still sends the end directive.
        const bool last = read < qint64(input.size());
        ZSTD_inBuffer pending{input.data(), std::size_t(read), 0};
        for (bool done = false; !done;) {
            ZSTD_outBuffer block{output.data(), output.size(), 0};
            const std::size_t left = ZSTD_compressStream2(context.get(), &block, &pending,
                                                          last ? ZSTD_e_end : ZSTD_e_continue);
            if (ZSTD_isError(left))
                return QStringLiteral("无法压缩 %1：%2")
                    .arg(shown(source), QString::fromUtf8(ZSTD_getErrorName(left)));
            if (out.write(output.data(), qint64(block.pos)) != qint64(block.pos))
                return QStringLiteral("无法写入 %1：%2").arg(shown(target), out.errorString());
            // With ZSTD_e_end the inner loop runs until zstd reports nothing left to flush (0).
            // Otherwise it runs until this block's input is consumed.
            done = last ? left == 0 : pending.pos == pending.size;
        }
        if (last)
            break;
    }
    if (!out.commit())
        return QStringLiteral("无法写入 %1：%2").arg(shown(target), out.errorString());
    return {};
}

QString decompressFile(const QString& source, const QString& target, qint64 limit,
                       const QString& shownName) {
    const QString name = shown(shownName);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取 %1：%2").arg(name, in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入 %1：%2").arg(shown(target), out.errorString());
    const std::unique_ptr<ZSTD_DCtx, FreeDecompressor> context(ZSTD_createDCtx());
    std::vector<char> input(ZSTD_DStreamInSize());
    std::vector<char> output(ZSTD_DStreamOutSize());
    qint64 written = 0;
    std::size_t expected = 1; // 0 once a frame has ended
    for (;;) {
        const qint64 read = in.read(input.data(), qint64(input.size()));
        if (read < 0)
            return QStringLiteral("无法读取 %1：%2").arg(name, in.errorString());
        // An empty source stops here with `expected` still 1, so it is refused as incomplete
        // below.
        if (read == 0)
            break;
        // The last frame ended exactly at a block's edge, yet more bytes followed.
        if (expected == 0)
            return QStringLiteral("%1 不是完整的压缩备份：压缩数据之后还有其他内容").arg(name);
        ZSTD_inBuffer pending{input.data(), std::size_t(read), 0};
        while (pending.pos < pending.size) {
            ZSTD_outBuffer block{output.data(), output.size(), 0};
            expected = ZSTD_decompressStream(context.get(), &block, &pending);
            if (ZSTD_isError(expected))
                return QStringLiteral("%1 不是完整的压缩备份：%2")
                    .arg(name, QString::fromUtf8(ZSTD_getErrorName(expected)));
            written += qint64(block.pos);
            // The check comes before the write, so the block that passes the limit is never
            // written. With `limit` clamped to 0, any output at all is refused.
            if (written > limit)
                return QStringLiteral("%1 解压后超过 %2 MB，超出可用空间，不能恢复")
                    .arg(name)
                    .arg(limit / (1024 * 1024));
            if (out.write(output.data(), qint64(block.pos)) != qint64(block.pos))
                return QStringLiteral("无法写入 %1：%2").arg(shown(target), out.errorString());
            // The frame ended partway through a block that still holds unread bytes.
            if (expected == 0 && pending.pos < pending.size)
                return QStringLiteral("%1 不是完整的压缩备份：压缩数据之后还有其他内容").arg(name);
        }
    }
    if (expected != 0)
        return QStringLiteral("%1 不是完整的压缩备份：文件不完整").arg(name);
    if (!out.commit())
        return QStringLiteral("无法写入 %1：%2").arg(shown(target), out.errorString());
    return {};
}

ReadableBackup::ReadableBackup(const QString& path) : m_path(path) {
    if (!isCompressedFile(path))
        return;
    const QFileInfo file(path);
    QString name = file.fileName();
    if (name.endsWith(QLatin1String(".zst"), Qt::CaseInsensitive))
        name.chop(4);
    // The folder beside the backup is tried first, then the system temporary folder.
    for (const QString& base : {file.absolutePath(), QDir::tempPath()}) {
        QTemporaryDir folder(base + QStringLiteral("/.restore-XXXXXX"));
        if (!folder.isValid())
            continue;
        // Without this, QTemporaryDir would delete the folder when it leaves scope at the loop's
        // end; the destructor removes it instead.
        folder.setAutoRemove(false);
        m_folder = folder.path();
        break;
    }
    if (m_folder.isEmpty()) {
        m_error = QStringLiteral("无法解压 %1：没有可以写入的临时文件夹").arg(shown(path));
        return;
    }
    constexpr qint64 margin = 64LL << 20;
    // With 1 GiB free the limit is 960 MiB. With less than the 64 MiB margin free, room is
    // negative and the limit becomes 0.
    const qint64 room = QStorageInfo(m_folder).bytesAvailable() - margin;
    m_path = QDir(m_folder).filePath(name);
    m_error = decompressFile(path, m_path, std::max<qint64>(room, 0), path);
    if (m_error.isEmpty()) {
        QFile plain(m_path);
        // The file must be open for setFileTime. The copy takes the backup's modification time; if
        // the open fails, it keeps its own.
        if (plain.open(QIODevice::ReadWrite))
            plain.setFileTime(file.lastModified(), QFileDevice::FileModificationTime);
    }
}

ReadableBackup::~ReadableBackup() {
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

} // namespace store
