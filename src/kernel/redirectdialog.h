#pragma once

#include "travik_export.h"

#include <QDialog>

#include <memory>

namespace Travik
{
// Asks where to redirect (resend) a message: new To, Cc and Bcc recipients,
// the identity and the mail transport, and whether to send now or later. It
// sends nothing: the host reads the choices once the dialog was accepted.
class TRAVIK_EXPORT RedirectDialog : public QDialog
{
    Q_OBJECT
public:
    enum SendMode {
        SendNow = 0,
        SendLater = 1,
    };

    explicit RedirectDialog(SendMode mode = SendNow, QWidget *parent = nullptr);
    ~RedirectDialog() override;

    // The lines as typed (several addresses separated by commas).
    QString to() const;
    QString cc() const;
    QString bcc() const;
    // The constructor's mode, or the mode of the button that accepted.
    SendMode sendMode() const;
    int transportId() const;
    uint identity() const;

    // Refuses a To line that is empty or holds only blanks.
    void accept() override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
