#pragma once

// The connection component: one data folder whose tables live in the SQLite file `tables.sqlite` in it.
// The engine is embedded, so a remote and a local server both mean opening that file directly.

#include "platform/data/SqliteHandle.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class TAdsQuery;

class TAdsConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool IsConnected READ IsConnected WRITE SetIsConnected)
    Q_PROPERTY(QString ConnectPath READ ConnectPath WRITE SetConnectPath)
    Q_PROPERTY(TAdsServerTypes AdsServerTypes READ AdsServerTypes WRITE SetAdsServerTypes)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)
    Q_PROPERTY(bool MiddleTierConnection READ MiddleTierConnection WRITE SetMiddleTierConnection)
    Q_PROPERTY(bool StoredProcedureConnection READ StoredProcedureConnection WRITE SetStoredProcedureConnection)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int BusyTimeout READ BusyTimeout WRITE SetBusyTimeout)

public:
    enum TAdsServerType { stADS_REMOTE = 0x1, stADS_LOCAL = 0x2 };
    Q_DECLARE_FLAGS(TAdsServerTypes, TAdsServerType)
    Q_FLAG(TAdsServerTypes)

    static constexpr const char* kTablesFileName = "tables.sqlite";

    // `owner` is the QObject parent; the component name is the objectName.
    explicit TAdsConnection(QObject* owner = nullptr);
    // Closes the queries still open on it, then disconnects.
    ~TAdsConnection() override;

    bool IsConnected() const { return db_ != nullptr; }
    // True: opens `<ConnectPath>/tables.sqlite` (never creating it); does nothing when connected.
    // False: closes every query open on the connection, then disconnects; does nothing when disconnected.
    void SetIsConnected(bool connected);

    QString ConnectPath() const { return connectPath_; }
    // Stored unchanged; refused while connected.
    void SetConnectPath(const QString& path);

    // Stored settings; with the embedded engine they change nothing but ReadOnly, which opens the file read-only.
    TAdsServerTypes AdsServerTypes() const { return serverTypes_; }
    void SetAdsServerTypes(TAdsServerTypes types) { serverTypes_ = types; }
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool prompt) { loginPrompt_ = prompt; }
    bool MiddleTierConnection() const { return middleTier_; }
    void SetMiddleTierConnection(bool on) { middleTier_ = on; }
    bool StoredProcedureConnection() const { return storedProcedure_; }
    void SetStoredProcedureConnection(bool on) { storedProcedure_ = on; }
    bool ReadOnly() const { return readOnly_; }
    // Takes effect at the next connect.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // How long a statement waits for another program's lock before it fails, in milliseconds.
    int BusyTimeout() const { return busyTimeout_; }
    void SetBusyTimeout(int milliseconds);

    // The local path of the open tables file; empty while disconnected.
    QString DatabaseFile() const { return databaseFile_; }
    // The open SQLite connection, or nullptr.
    sqlite3* Handle() const { return db_.get(); }

    // The queries open on the connection; they register when they open and leave when they close.
    void RegisterQuery(TAdsQuery* query);
    void UnregisterQuery(TAdsQuery* query);

signals:
    void connectedChanged(bool connected);

private:
    void openDatabase();
    void closeDatabase() noexcept;

    QString connectPath_;
    TAdsServerTypes serverTypes_ = TAdsServerTypes(stADS_REMOTE) | stADS_LOCAL;
    bool loginPrompt_ = true;
    bool middleTier_ = false;
    bool storedProcedure_ = false;
    bool readOnly_ = false;
    int busyTimeout_ = 5000;
    QString databaseFile_;
    SqliteDb db_;
    QList<QPointer<TAdsQuery>> queries_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TAdsConnection::TAdsServerTypes)
