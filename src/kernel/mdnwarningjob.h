#pragma once

#include "travik_export.h"

#include "ombrel/item.h"
#include "zvmime/mdn.h"

#include <QObject>

#include <memory>

namespace Travik
{
class IKernel;

// Carries out the user's answer to a message's request for a disposition
// notification: records the answer on the stored message and, when the
// answer asks for it, sends the notification through the host's sender.
// One job answers one request and deletes itself once started.
class TRAVIK_EXPORT MDNWarningJob : public QObject
{
    Q_OBJECT
public:
    // 32-bit, so that any number a host passes as the answer is a defined
    // value: one that names no answer records nothing and sends nothing.
    enum ResponseMDN : qint32 {
        ResponseUnknown = 0, // no answer yet: the job does not start
        ResponseIgnore = 1,  // record the request as ignored, send nothing
        ResponseDenied = 2,  // record and answer "denied"
        ResponseSend = 3,    // record and answer "displayed"
    };
    Q_ENUM(ResponseMDN)

    // The kernel gives the identities and the sender; it must outlive the job.
    explicit MDNWarningJob(IKernel *kernel, QObject *parent = nullptr);
    ~MDNWarningJob() override;

    const Ombrel::Item &item() const;
    void setItem(const Ombrel::Item &item);
    ResponseMDN response() const;
    void setResponse(ResponseMDN response);
    ZvMime::MDN::SendingMode sendingMode() const;
    void setSendingMode(ZvMime::MDN::SendingMode mode);

    bool canStart() const;
    // Does the work and schedules the job's deletion; do not use the job after it.
    void start();

Q_SIGNALS:
    void finished();

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
