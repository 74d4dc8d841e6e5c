/*
 * Finds the converter program: the file named by CLIPWEND_FFMPEG when that variable is set and
 * non-empty, else the first runnable "ffmpeg" in an absolute folder of PATH, in PATH order; either
 * miss becomes a translated FileNotFound failure naming what was sought.
 */
#include "convert/ConverterLocation.h"

#include "common/Failure.h"
#include "common/NativeNames.h"
#include "common/Paths.h"

#include <QCoreApplication>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace ConverterLocation {
namespace {

bool isRunnableFile(const QString& path)
{
    const QByteArray native = Paths::nativePath(path);
    struct stat info {};
    // stat follows links, and S_ISREG keeps out a folder, which access(X_OK) alone would pass
    // because search permission counts as execute.
    return ::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(native.constData(), X_OK) == 0;
}

Failure notFound(const QString& what)
{
    return Failure(Failure::FileNotFound,
                   QCoreApplication::translate("ConversionReasons",
                                               "The converter program %1 was not found. Please install the Debian "
                                               "package \"ffmpeg\" (sudo apt-get install ffmpeg).")
                       .arg(what));
}

} // namespace

Expected<QString> locate()
{
    // Read as bytes: a folder name that is not UTF-8 must lead to the same folder.
    const QString chosen = NativeNames::decode(qgetenv("CLIPWEND_FFMPEG"));
    if (!chosen.isEmpty()) {
        if (isRunnableFile(chosen))
            return chosen;
        // A set variable that names nothing runnable fails at once; PATH is not searched in its
        // place.
        return notFound(QCoreApplication::translate("ConversionReasons", "\"%1\" (named by CLIPWEND_FFMPEG)").arg(chosen));
    }
    const QStringList folders = NativeNames::decode(qgetenv("PATH")).split(QLatin1Char(':'));
    for (const QString& folder : folders) {
        // An empty entry means the current folder; the converter is never taken from there.
        if (folder.isEmpty() || !folder.startsWith(QLatin1Char('/')))
            continue;
        // A folder given as "/usr/bin/" yields "/usr/bin//ffmpeg", which the system reads as
        // "/usr/bin/ffmpeg".
        const QString candidate = folder + QStringLiteral("/ffmpeg");
        if (isRunnableFile(candidate))
            return candidate;
    }
    return notFound(QStringLiteral("\"ffmpeg\""));
}

} // namespace ConverterLocation
