/*
 * Keeps copies of bill photos in one application folder and confines writing and deleting to it.
 * Both keep and removeFile first ask contains, which compares resolved paths, so a link or ".."
 * cannot lead out. copyPathFor only builds a name; the caller passes it to keep to create the
 * file.
 */
#include "core/storages/bill_photo_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// The real path of a file, or of its folder joined with its name when the file does not exist.
QString resolvedPath(const QString& file) {
    const QFileInfo info(file);
    if (file.isEmpty() || info.isRelative())
        return {};
    // Empty when the file does not exist; the folder is then resolved alone, so that a copy still
    // to be written can be checked too.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || info.fileName().isEmpty() || info.fileName() == QLatin1String(".."))
        return {};
    return folder + QLatin1Char('/') + info.fileName();
}

} // namespace

QString BillPhotoFolder::path() {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/bill_photos");
    QDir().mkpath(folder);
    return folder;
}

bool BillPhotoFolder::contains(const QString& file) {
    const QString folder = QFileInfo(path()).canonicalFilePath();
    const QString resolved = resolvedPath(file);
    // The added "/" keeps a sibling such as "bill_photos2" from matching.
    return !folder.isEmpty() && !resolved.isEmpty() && resolved.startsWith(folder + QLatin1Char('/'), kPathCase);
}

bool BillPhotoFolder::removeFile(const QString& file) {
    return contains(file) && QFileInfo(file).isFile() && QFile::remove(file);
}

QString BillPhotoFolder::copyPathFor(qint64 orderId, const QByteArray& content, const QString& suffix) {
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    // A suffix such as "JPG" becomes "jpg"; one with a dot, a slash or more than five characters
    // becomes "img".
    const QString extension = plainSuffix.match(suffix).hasMatch() ? suffix.toLower() : QStringLiteral("img");
    return path() + QStringLiteral("/order_%1_%2.%3").arg(orderId).arg(digest, extension);
}

bool BillPhotoFolder::keep(const QString& file, const QByteArray& content) {
    if (!contains(file))
        return false;
    // The content is not compared: names from copyPathFor carry its digest.
    if (QFileInfo(file).isFile())
        return true;
    // QSaveFile puts the file in place only at commit, so a failed write leaves no partial photo
    // to be taken for a complete one.
    QSaveFile copy(file);
    return copy.open(QIODevice::WriteOnly) && copy.write(content) == content.size() && copy.commit();
}
