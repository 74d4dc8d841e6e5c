/*
 * Builds the Failures the program raises, each pairing a runtime number with translated text.
 * fromErrno maps a system error to one of the file numbers.
 */
#include "common/Failure.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

Failure Failure::overflow() { return {Overflow, QCoreApplication::translate("Failure", "Overflow")}; }
Failure Failure::typeMismatch() { return {TypeMismatch, QCoreApplication::translate("Failure", "Type mismatch")}; }
Failure Failure::invalidPropertyValue()
{
    return {InvalidPropertyValue, QCoreApplication::translate("Failure", "Invalid property value")};
}
Failure Failure::invalidArgument()
{
    return {InvalidArgument, QCoreApplication::translate("Failure", "Invalid procedure call or argument")};
}

Failure Failure::fromErrno(int errnoValue, const QString& what)
{
    // Any errno not listed below keeps this general number.
    int number = PathFileAccess;
    switch (errnoValue) {
    case ENOENT: number = FileNotFound; break;
    case EACCES:
    case EPERM: number = PermissionDenied; break;
    case ENOTDIR: number = PathNotFound; break;
    case ENOSPC:
    case EDQUOT: number = DiskFull; break;
    default: break;
    }
    const QString text = QString::fromLocal8Bit(std::strerror(errnoValue));
    // For example, ENOENT with what "Opening x" gives FileNotFound and "Opening x: " followed by
    // the system's text.
    return {number, what.isEmpty() ? text : what + QStringLiteral(": ") + text};
}
