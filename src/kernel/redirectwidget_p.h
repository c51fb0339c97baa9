#pragma once

#include <QString>
#include <QWidget>

namespace Drafna
{
class ComposerLineEdit;
}

namespace Travik
{
// One address line of the redirect dialog: a composer line edit with address
// completion and a button that opens the address-selection dialog.
class RedirectWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RedirectWidget(QWidget *parent = nullptr);
    ~RedirectWidget() override;

    // Reads the line, keeps it as the last text and returns it.
    QString resend();
    QString text() const;

    void slotAddressSelection();

Q_SIGNALS:
    void addressChanged(const QString &text);

private:
    Drafna::ComposerLineEdit *mEdit = nullptr;
    QString mResendStr;
};

// The row label of an address line by type: 0 To, 1 Cc, 2 Bcc.
QString resentHeaderLabel(int type);
}
