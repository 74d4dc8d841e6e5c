#pragma once

#include <QString>
#include <exception>

// A failed statement. Procedures that report failures catch it, show the error dialog with the
// description, and carry on with their next step; the number lets a handler single out one kind.
class Failure : public std::exception {
public:
    // The runtime's error numbers that the program raises or looks for.
    enum Number : int {
        InvalidArgument = 5,
        Overflow = 6,
        TypeMismatch = 13,
        FileNotFound = 53,
        PermissionDenied = 70,
        PathFileAccess = 75,
        PathNotFound = 76,
        InvalidPropertyValue = 380,
    };

    Failure(int number, QString description);

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    static Failure overflow();
    static Failure typeMismatch();
    static Failure invalidPropertyValue();
    static Failure invalidArgument();
    // A file-system error: the system's text for errnoValue, after what was being done.
    static Failure fromErrno(int errnoValue, const QString& what);

private:
    int m_number;
    QString m_description;
    QByteArray m_utf8;
};
