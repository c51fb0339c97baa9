#pragma once

#include "ombrelwidgets/ombrelwidgets_export.h"

#include <QWidget>

class QLineEdit;

namespace Ombrel
{
// An editor of one or more e-mail addresses (a line edit; the address-book
// picker of the storage service's client is not part of this layer).
class OMBRELWIDGETS_EXPORT EmailAddressRequester : public QWidget
{
    Q_OBJECT
public:
    explicit EmailAddressRequester(QWidget *parent = nullptr);
    ~EmailAddressRequester() override;

    QString text() const;
    void setText(const QString &text);
    void clear();

    QLineEdit *lineEdit() const;

Q_SIGNALS:
    void textChanged();

private:
    QLineEdit *m_lineEdit = nullptr;
};
}
