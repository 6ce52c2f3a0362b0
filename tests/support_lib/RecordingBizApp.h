#pragma once

#include "platform/automation/BizApp.h"

#include <QStringList>
#include <functional>
#include <memory>

// Passes every business-object call to a real server object and writes one line per call into
// `log`, so tests read exactly what posting sent and in which order:
//   "Find PH_PI", "DataSets.Find MainDataSet", "New", "Save", "Close",
//   "MainDataSet.CODE AsString 400-B001", "MainDataSet.DOCKEY Value ShortInt -1",
//   "cdsDocDetail.Append", "cdsDocDetail.Post", "cdsDocDetail.DisableControls", ...
// A call can be made to fail before it reaches the server (failOn), as a server error would.
class RecordingBizApp final : public plat::IBizApp
{
public:
    explicit RecordingBizApp(std::shared_ptr<plat::IBizApp> server);

    QStringList log;
    // Called with every log line before the call reaches the server.
    std::function<void(const QString &line)> onRecord;

    // The occurrence-th call (1-based) whose log line starts with `linePrefix` raises
    // plat::AutomationError(message) instead of reaching the server; it is still logged.
    void failOn(const QString &linePrefix, int occurrence, const QString &message);
    // Log lines that start with the prefix.
    QStringList linesStartingWith(const QString &prefix) const;

    bool IsLogin() override;
    std::shared_ptr<plat::IDBManager> DBManager() override;
    std::shared_ptr<plat::IBizObjects> BizObjects() override;

    // Used by the recording wrappers.
    void record(const QString &line);

private:
    std::shared_ptr<plat::IBizApp> m_server;
    QString m_failPrefix;
    int m_failOccurrence = 0;
    int m_seen = 0;
    QString m_failMessage;
};
