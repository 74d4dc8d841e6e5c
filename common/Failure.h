#pragma once

#include <QString>

// Why something failed, as a value the routine that failed returns (see Expected) and its caller
// passes on or reports. The number lets a caller single out one kind.
class Failure {
public:
    // The runtime's error numbers that the program raises or looks for.
    enum Number : int {
        InvalidArgument = 5,
        Overflow = 6,
        TypeMismatch = 13,
        FileNotFound = 53,
        PermissionDenied = 70,
        DiskFull = 61, // the file system is full, or the user's quota on it is used up
        PathFileAccess = 75,
        PathNotFound = 76,
        InvalidPropertyValue = 380,
    };

    Failure(int number, QString description) : m_number(number), m_description(std::move(description)) {}

    int number() const { return m_number; }
    const QString& description() const { return m_description; }

    static Failure overflow();
    static Failure typeMismatch();
    static Failure invalidPropertyValue();
    static Failure invalidArgument();
    // A file-system error: the system's text for errnoValue, after what was being done.
    static Failure fromErrno(int errnoValue, const QString& what);

private:
    int m_number;
    QString m_description;
};
