#pragma once

#include "halvex/halvex_export.h"

#include <QByteArray>
#include <QLabel>
#include <QObject>

class QMenu;
class QWidget;

namespace Halvex
{
// The desktop's share menu for a piece of text. Subclasses say what is shared
// (sharedText); the menu offers the share targets and reports the outcome
// through shareSuccess / shareError.
//
// The one target offered here is the clipboard.
class HALVEX_EXPORT SharvaMenuWidget : public QObject
{
    Q_OBJECT
public:
    SharvaMenuWidget(QWidget *parentWidget, QObject *parent = nullptr);
    ~SharvaMenuWidget() override;

    // The menu to hang on a button; owned by this object.
    QMenu *menu() const;

Q_SIGNALS:
    // url: where the shared text can be found, empty when the target has none.
    void shareSuccess(const QString &url);
    void shareError(const QString &message);

protected:
    virtual QByteArray sharedText() = 0;

private:
    void shareToClipboard();

    QWidget *m_parentWidget = nullptr;
    QMenu *m_menu = nullptr;
};

// A message line above a view that tells how a share went. Hidden until a
// share reports.
class HALVEX_EXPORT SharvaMenuMessageWidget : public QLabel
{
    Q_OBJECT
public:
    explicit SharvaMenuMessageWidget(QWidget *parent = nullptr);
    ~SharvaMenuMessageWidget() override;

    // True while the shown message reports a failure.
    bool isError() const;

public Q_SLOTS:
    void slotShareError(const QString &message);
    void slotShareSuccess(const QString &url);

private:
    bool m_error = false;
};
}
