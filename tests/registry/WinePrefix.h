#pragma once

// A temporary Wine prefix that WINEPREFIX names while the object lives.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

class WinePrefix {
public:
    WinePrefix()
        : saved_(qgetenv("WINEPREFIX"))
        , wasSet_(qEnvironmentVariableIsSet("WINEPREFIX"))
    {
        qputenv("WINEPREFIX", QFile::encodeName(dir_.path()));
    }
    ~WinePrefix()
    {
        if (wasSet_)
            qputenv("WINEPREFIX", saved_);
        else
            qunsetenv("WINEPREFIX");
    }
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString userReg() const { return dir_.filePath("user.reg"); }

    bool writeUserReg(const QByteArray& bytes) const
    {
        QFile file(userReg());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QByteArray readUserReg() const
    {
        QFile file(userReg());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Everything in the prefix, to see that nothing was added.
    QStringList entries() const
    {
        return QDir(path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
    bool wasSet_;
};

// A user.reg as Wine writes it, with these lines in the key Software\Medisoft.
inline QByteArray MedisoftUserReg(const QByteArray& valueLines)
{
    return "WINE REGISTRY Version 2\n"
           ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
           "\n"
           "[Software\\\\Medisoft] 1700000000\n"
           "#time=1d9b2c3a4e5f600\n"
        + valueLines + "\n";
}
