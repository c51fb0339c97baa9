#pragma once

#include "filters/filteraction.h"

#include <QPointer>
#include <QToolButton>

namespace Travik
{
// The help button beside a command or path editor: its what's-this text
// explains the header placeholders.
class TRAVIK_EXPORT FilterActionWithUrlHelpButton : public QToolButton
{
    Q_OBJECT
public:
    explicit FilterActionWithUrlHelpButton(QWidget *parent = nullptr);
    ~FilterActionWithUrlHelpButton() override;
};

// Base of the actions whose parameter is a path or a command line, edited in
// a URL requester named "requester" with a help button named "helpbutton".
// The text is stored as it stands; a text of blanks leaves the action empty.
class TRAVIK_EXPORT FilterActionWithUrl : public FilterAction
{
    Q_OBJECT
public:
    FilterActionWithUrl(const QString &name, const QString &label, QObject *parent = nullptr);
    ~FilterActionWithUrl() override;

    bool isEmpty() const override;

    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;

    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString displayString() const override;

protected:
    // The what's-this text of the help button.
    virtual QString helpText() const;

    QString mParameter;

private:
    void slotHelp() const;

    // The help button of the editor built last; the editor owns it.
    mutable QPointer<FilterActionWithUrlHelpButton> mHelpButton;
};
}
