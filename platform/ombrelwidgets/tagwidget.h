#pragma once

#include "ombrelwidgets/ombrelwidgets_export.h"

#include "ombrel/tag.h"

#include <QWidget>

class QLineEdit;

namespace Ombrel
{
// Shows a selection of tags by name. In this layer the selection is edited as
// text: names separated by commas.
class OMBRELWIDGETS_EXPORT TagWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TagWidget(QWidget *parent = nullptr);
    ~TagWidget() override;

    void setSelection(const Tag::List &tags);
    Tag::List selection() const;
    void clearTags();

    QLineEdit *lineEdit() const;

Q_SIGNALS:
    void selectionChanged(const Ombrel::Tag::List &tags);

private:
    void updateText();

    Tag::List m_tags;
    QLineEdit *m_lineEdit = nullptr;
};
}
