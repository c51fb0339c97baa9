#pragma once

#include "filters/filteraction.h"

namespace Travik
{
// Base of the actions whose parameter is the path of a sound file, edited in
// a sound test widget named "soundwidget" that can play the file. The path is
// stored as it stands; a path of blanks leaves the action empty.
class TRAVIK_EXPORT FilterActionWithTest : public FilterAction
{
    Q_OBJECT
public:
    FilterActionWithTest(const QString &name, const QString &label, QObject *parent = nullptr);
    ~FilterActionWithTest() override;

    bool isEmpty() const override;

    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;

    void argsFromString(const QString &argsStr) override;
    QString argsAsString() const override;
    QString displayString() const override;

protected:
    QString mParameter;
};
}
